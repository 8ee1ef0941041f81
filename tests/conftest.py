"""Shared set-up: which build of the module is under test, and small helpers."""
import os
import pathlib

import pytest

import vantrel

# `make test-asan` points this at the sanitizer build; make sure that is the
# module we import, not an installed copy.
_MODULE_DIR = os.environ.get("VANTREL_TEST_MODULE_DIR")
if _MODULE_DIR:
    _expected = pathlib.Path(_MODULE_DIR).resolve()
    _actual = pathlib.Path(vantrel.__file__).resolve().parent
    if _actual != _expected:
        raise RuntimeError(f"testing {vantrel.__file__}, expected the module from {_expected}")

# The sanitizer build is slow; repetition counts shrink there.
SANITIZED = bool(_MODULE_DIR)

VIRTUAL_TEXT = """ltm virtual /Common/vs_web {
    destination /Common/10.0.0.1:443
    ip-protocol tcp
    mask 255.255.255.255
    persist {
        cookie {
            default yes
        }
    }
    pool /Common/web_pool
    profiles {
        /Common/http { }
        /Common/clientssl {
            context clientside
        }
    }
    rules {
        /Common/redirect
    }
    source-address-translation {
        type automap
    }
    vlans {
        /Common/external
    }
    vlans-enabled
}
"""

POOL_TEXT = """ltm pool /Common/web_pool {
    members {
        /Common/10.1.1.1:80 {
            address 10.1.1.1
        }
        /Common/10.1.1.2:80 {
            address 10.1.1.2
            ratio 3
        }
    }
    monitor /Common/http
}
"""

LTM_TEXT = (
    "auth partition Tenant {\n    default-route-domain 5\n    description \"tenant\"\n}\n"
    + VIRTUAL_TEXT
    + POOL_TEXT
    + "ltm snatpool /Common/sp {\n    members {\n        /Common/10.2.0.1\n        /Common/10.2.0.2\n    }\n}\n"
    + "ltm data-group internal /Common/dg {\n    records {\n        a {\n            data 1\n        }\n    }\n"
    + "    type string\n}\n"
)


@pytest.fixture
def virtual():
    return vantrel.Virtual(VIRTUAL_TEXT)


@pytest.fixture
def pool():
    return vantrel.Pool(POOL_TEXT)


@pytest.fixture
def ltm():
    return vantrel.LTM(LTM_TEXT)


@pytest.fixture
def profile(virtual):
    return virtual.profiles[1]


@pytest.fixture
def persistence(virtual):
    return virtual.persist


@pytest.fixture
def data_group(ltm):
    return ltm.data_groups[0]

