# Set-up, build and test entry points. `make test` and `make demo` work on a
# fresh machine: they install what is missing, then build.
SHELL := /bin/bash
.DEFAULT_GOAL := test

VENV    := .venv
PY      := $(VENV)/bin/python
CMAKE   := $(VENV)/bin/cmake
CTEST   := $(VENV)/bin/ctest
JOBS    ?= $(shell nproc)
CMAKE_ARGS := -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja) \
              -DPython_EXECUTABLE=$(abspath $(PY))
# The builds that `make test` uses treat warnings as errors; `make install`
# (pip) does not.
TEST_CMAKE_ARGS := $(CMAKE_ARGS) -DVANTREL_WERROR=ON

# The sanitizer runtime must come first in the process, so the interpreter
# preloads it; the interpreter's own allocations are not ours to leak-check.
# libstdc++ is preloaded too: the interpreter does not link it, and without it
# the runtime cannot intercept the module's C++ exceptions.
ASAN_RT  = $(shell g++ -print-file-name=libasan.so) $(shell g++ -print-file-name=libstdc++.so)
ASAN_ENV = LD_PRELOAD="$(ASAN_RT)" PYTHONMALLOC=malloc \
           ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
           UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: deps deps-test venv build build-asan build-fuzz install test test-cpp test-py test-asan test-fuzz fuzz demo bench bench-parser clean

# Debian packages: `deps` what building and installing the module needs (all
# that `make demo` installs); `deps-test` adds GoogleTest for the C++ tests and
# clang for the fuzzing harnesses. After `deps`, so that two package installs
# never run at once.
deps:
	@scripts/setup-deps.sh module

deps-test: deps
	@scripts/setup-deps.sh test

$(VENV)/.stamp: requirements-dev.txt
	@rm -rf $(VENV)
	@PY312=$$(scripts/find-python.sh) && "$$PY312" -m venv $(VENV)
	$(VENV)/bin/pip install -q --disable-pip-version-check -r requirements-dev.txt
	@touch $@

venv: deps $(VENV)/.stamp

build: venv deps-test
	@$(CMAKE) -S . -B build $(TEST_CMAKE_ARGS) -DCMAKE_BUILD_TYPE=Release -DVANTREL_MODULE=ON >/dev/null
	$(CMAKE) --build build -j $(JOBS)

build-asan: venv deps-test
	@$(CMAKE) -S . -B build-asan $(TEST_CMAKE_ARGS) -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_FLAGS=-O1 -DVANTREL_SANITIZE=ON -DVANTREL_MODULE=ON >/dev/null
	$(CMAKE) --build build-asan -j $(JOBS)

# libFuzzer harnesses: clang, ASan+UBSan, in a build directory of their own.
# `make fuzz` runs each for FUZZ_SECONDS, FUZZ_JOBS at once; `make test` runs
# each for a few seconds.
FUZZ_SECONDS ?= 600
FUZZ_JOBS    ?= $(JOBS)
FUZZ_CXX     ?= clang++-14

build-fuzz: venv deps-test
	@$(CMAKE) -S . -B build-fuzz $(TEST_CMAKE_ARGS) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_FUZZ=ON -DVANTREL_TESTS=OFF \
	    -DVANTREL_MODULE=OFF -DCORVANE_BENCH=OFF >/dev/null
	$(CMAKE) --build build-fuzz -j $(JOBS)

fuzz: build-fuzz
	$(PY) fuzz/run.py build-fuzz --seconds $(FUZZ_SECONDS) --jobs $(FUZZ_JOBS)

test-fuzz: build-fuzz
	$(PY) fuzz/run.py build-fuzz --seconds 4 --jobs $(JOBS)

install: venv
	$(VENV)/bin/pip install -q --disable-pip-version-check --no-build-isolation .

test-cpp: build build-asan
	$(CTEST) --test-dir build --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	    $(CTEST) --test-dir build-asan --output-on-failure -j $(JOBS)

test-py: install
	$(PY) -m pytest -q -p no:cacheprovider

test-asan: build-asan
	$(ASAN_ENV) VANTREL_TEST_MODULE_DIR=build-asan/src PYTHONPATH=build-asan/src \
	    $(PY) -m pytest -q -p no:cacheprovider

test: test-cpp test-py test-asan test-fuzz

demo: install
	$(PY) examples/demo.py

# The benchmark report: both configuration profiles at 1, 10 and 100 MB
# (BENCH_SIZES), on the one CPU BENCH_CPU when it is set; BENCH_ARGS passes
# more options, e.g. BENCH_ARGS="--baseline bench/baseline-2026-12-14.json".
BENCH_SIZES ?= 1,10,100
BENCH_CPU   ?=
BENCH_ARGS  ?=
bench: build install
	$(PY) bench/run.py --sizes $(BENCH_SIZES) $(if $(BENCH_CPU),--cpu $(BENCH_CPU)) $(BENCH_ARGS)

bench-parser: build
	$(PY) bench/bench_parser.py $(BENCH_ARGS)

clean:
	rm -rf build build-asan build-fuzz
