"""LTM(text) takes time linear in its text on hostile shapes: the same shape
read at n bytes and at 4n bytes in one run may take at most 10 times as long
(4 is linear, 16 quadratic). A parser that reads a stretch of text again for
every line shows here, without a fixed time limit."""
import gc
import pathlib
import sys
import time

import pytest

import vantrel

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "bench"))
try:
    import hostile
finally:
    sys.path.pop(0)

SMALL = 16 * 1024
LIMIT = 10.0


def _selected():
    """Every kind's unclosed headers with each line end, its inner blocks left
    open and the lines between headers with line feeds, and some random mixes."""
    out = []
    for name, unit, tail in hostile.shapes(mixes=40):
        if name.startswith("mix") or name.endswith("/lf") or "headers/" in name or " * n" in name:
            out.append(pytest.param(unit, tail, id=name))
    return out


def _best(text, budget=0.01):
    """The best of several calls, as many as fit in about `budget` seconds."""
    best, spent, calls = float("inf"), 0.0, 0
    gc.disable()
    try:
        while calls < 3 or (spent < budget and calls < 100):
            start = time.perf_counter()
            vantrel.LTM(text)
            elapsed = time.perf_counter() - start
            best, spent, calls = min(best, elapsed), spent + elapsed, calls + 1
    finally:
        gc.enable()
    return best


@pytest.mark.parametrize("unit,tail", _selected())
def test_four_times_the_text_takes_at_most_ten_times_as_long(unit, tail):
    small, big = hostile.text_of(unit, tail, SMALL), hostile.text_of(unit, tail, 4 * SMALL)
    t1 = t4 = float("inf")
    for _ in range(3):  # a busy machine may slow one reading; a quadratic parser is slow every time
        t1, t4 = min(t1, _best(small)), min(t4, _best(big))
        if t4 / t1 <= LIMIT:
            break
    assert t4 / t1 <= LIMIT
