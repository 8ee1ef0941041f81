# Set-up, build and test entry points. `make test` and `make demo` work on a
# fresh machine: they install what is missing, then build.
#
# The build and test stages keep their output in build-logs/ and print one
# line each; a stage that fails prints its whole output (a C++ test stage,
# the failing tests' output and ctest's summary). VERBOSE=1 shows everything
# as it comes. JOBS (default: every core) is how many compilers, tests and
# fuzzers run at once, in `make install` too.
SHELL := /bin/bash
.DEFAULT_GOAL := test

VENV    := .venv
PY      := $(VENV)/bin/python
CMAKE   := $(VENV)/bin/cmake
CTEST   := $(VENV)/bin/ctest
JOBS    ?= $(shell nproc)
STAGE   := scripts/stage.sh
CMAKE_BUILD := env CMAKE=$(CMAKE) scripts/cmake-build.sh
CMAKE_ARGS := -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja) \
              -DPython_EXECUTABLE=$(abspath $(PY))
# The builds that `make test` uses treat warnings as errors; `make install`
# (pip) does not.
TEST_CMAKE_ARGS := $(CMAKE_ARGS) -DVANTREL_WERROR=ON

# The release build is gcc's, the sanitizer build clang's: `make test`
# compiles every target, tests and tools included, with both compilers.
RELEASE_CXX ?= g++
ASAN_CXX    ?= clang++-14

# The sanitizer runtime must come first in the process, so the interpreter
# preloads it (clang's shared runtime, or gcc's libasan when ASAN_CXX is a
# gcc); the interpreter's own allocations are not ours to leak-check.
# libstdc++ is preloaded too, so that the runtime finds the C++ exception
# functions it intercepts when it starts: the interpreter does not link it.
ASAN_RT  = $(shell rt=$$($(ASAN_CXX) -print-file-name=libclang_rt.asan-$$(uname -m).so); \
                   [ -f "$$rt" ] || rt=$$($(ASAN_CXX) -print-file-name=libasan.so); echo "$$rt") \
           $(shell $(ASAN_CXX) -print-file-name=libstdc++.so)
ASAN_ENV = LD_PRELOAD="$(ASAN_RT)" PYTHONMALLOC=malloc \
           ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
           UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: deps deps-test venv build build-asan build-fuzz build-bench install test test-cpp test-py test-asan test-fuzz fuzz demo bench bench-check bench-parser bench-instructions search clean

# Debian packages: `deps` what building and installing the module needs (all
# that `make demo` installs); `deps-test` adds GoogleTest for the C++ tests,
# clang for the sanitizer build and the fuzzing harnesses, and clang-format.
# After `deps`, so that two package installs never run at once.
deps:
	@scripts/setup-deps.sh module

deps-test: deps
	@scripts/setup-deps.sh test

$(VENV)/.stamp: requirements-dev.txt
	@rm -rf $(VENV)
	@PY312=$$(scripts/find-python.sh) && "$$PY312" -m venv $(VENV)
	@$(STAGE) venv plain $(VENV)/bin/pip install -q --disable-pip-version-check -r requirements-dev.txt
	@touch $@

venv: deps $(VENV)/.stamp

build: venv deps-test
	@$(STAGE) build build $(CMAKE_BUILD) build $(RELEASE_CXX) $(JOBS) $(TEST_CMAKE_ARGS) \
	    -DCMAKE_BUILD_TYPE=Release -DVANTREL_MODULE=ON

build-asan: venv deps-test
	@$(STAGE) build-asan build $(CMAKE_BUILD) build-asan $(ASAN_CXX) $(JOBS) $(TEST_CMAKE_ARGS) \
	    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DVANTREL_SANITIZE=ON -DVANTREL_MODULE=ON \
	    -DCORVANE_COUNT_WORK=ON

# libFuzzer harnesses: clang, ASan+UBSan, counting the parser's work, in a
# build directory of their own.
# `make fuzz` runs each for FUZZ_SECONDS, FUZZ_JOBS at once; `make test` runs
# each for a few seconds.
FUZZ_SECONDS ?= 600
FUZZ_JOBS    ?= $(JOBS)
FUZZ_CXX     ?= clang++-14

build-fuzz: venv deps-test
	@$(STAGE) build-fuzz build $(CMAKE_BUILD) build-fuzz $(FUZZ_CXX) $(JOBS) $(TEST_CMAKE_ARGS) \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_FUZZ=ON -DVANTREL_TESTS=OFF \
	    -DVANTREL_MODULE=OFF -DCORVANE_BENCH=OFF -DCORVANE_COUNT_WORK=ON

fuzz: build-fuzz
	$(PY) fuzz/run.py build-fuzz --seconds $(FUZZ_SECONDS) --jobs $(FUZZ_JOBS)

test-fuzz: build-fuzz
	@$(STAGE) fuzz fuzz $(PY) fuzz/run.py build-fuzz --seconds 4 --jobs $(JOBS)

# The `cmake --build` that pip runs reads CMAKE_BUILD_PARALLEL_LEVEL; without
# it Ninja runs a compiler per core and two more.
install: venv
	@$(STAGE) install plain env CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) \
	    $(VENV)/bin/pip install -q --disable-pip-version-check --no-build-isolation .

test-cpp: build build-asan
	@$(STAGE) ctest ctest $(CTEST) --test-dir build --output-on-failure -j $(JOBS)
	@$(STAGE) asan-ctest ctest env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	    $(CTEST) --test-dir build-asan --output-on-failure -j $(JOBS)

test-py: install
	@$(STAGE) pytest pytest $(PY) -m pytest -q -p no:cacheprovider

test-asan: build-asan
	@$(STAGE) asan-pytest pytest env $(ASAN_ENV) VANTREL_TEST_MODULE_DIR=build-asan/src PYTHONPATH=build-asan/src \
	    $(PY) -m pytest -q -p no:cacheprovider

test: test-cpp test-py test-asan test-fuzz

demo: install
	$(PY) examples/demo.py

# The benchmark report: both configuration profiles at 1, 10 and 100 MB
# (BENCH_SIZES), on the one CPU BENCH_CPU when it is set; BENCH_ARGS passes
# more options, e.g. BENCH_ARGS="--baseline bench/baseline-2026-12-14.json".
# Then the hostile shapes: each timed where a call takes 10 ms and at four
# times that, then read at 4 MB, with the steps the work probe counts and
# the memory each call adds; HOSTILE_ARGS passes its options, e.g.
# HOSTILE_ARGS=--quick (no long lines, 40 random mixes). Last, the readers
# on keys made to collide under the standard library's string hash.
# `make bench` reports rows below target and succeeds; `make bench-check`
# fails when a figure that is the same from run to run misses its check, or
# when the objects read are not those the generator wrote (after running all
# three scripts). They need the module and two programs of
# their own (build-bench): not the test packages nor the test build.
BENCH_SIZES  ?= 1,10,100
BENCH_CPU    ?=
BENCH_ARGS   ?=
HOSTILE_ARGS ?=
BENCH_TARGETS := corvane_bench work_probe
BENCH_RUN     = $(strip $(PY) bench/run.py --sizes $(BENCH_SIZES) $(if $(BENCH_CPU),--cpu $(BENCH_CPU)) \
                  --parser-bench build-bench/corvane/corvane_bench $(BENCH_ARGS))
BENCH_HOSTILE = $(strip $(if $(BENCH_CPU),taskset -c $(BENCH_CPU)) $(PY) bench/hostile.py \
                  --probe build-bench/corvane/work_probe $(HOSTILE_ARGS))
BENCH_KEYS    = $(strip $(PY) bench/reader_keys.py $(if $(BENCH_CPU),--cpu $(BENCH_CPU)))

build-bench: venv
	@$(STAGE) build-bench build env CMAKE_TARGETS="$(BENCH_TARGETS)" $(CMAKE_BUILD) build-bench $(RELEASE_CXX) \
	    $(JOBS) $(CMAKE_ARGS) -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF -DVANTREL_MODULE=OFF -DCORVANE_BENCH=ON

bench: build-bench install
	$(BENCH_RUN)
	$(BENCH_HOSTILE)
	$(BENCH_KEYS)

bench-check: build-bench install
	@rc=0; \
	$(BENCH_RUN) --check || rc=1; \
	$(BENCH_HOSTILE) --check || rc=1; \
	$(BENCH_KEYS) --check || rc=1; \
	exit $$rc

bench-parser: build-bench
	$(PY) bench/bench_parser.py --bench build-bench/corvane/corvane_bench $(BENCH_ARGS)

# The instructions of one LTM(text) call under callgrind, on both profiles at
# 10 MB: the working tree, and beside it the commit REF (built as the release
# module is, in build-instructions/), with their ratio. The same from run to
# run, where times are not; see bench/README.md. Not part of `make test`.
# INSTRUCTIONS_ARGS passes more options, e.g. "--functions 20".
REF               ?=
INSTRUCTIONS_ARGS ?=
bench-instructions: venv
	@scripts/setup-deps.sh bench
	$(PY) bench/instructions.py --jobs $(JOBS) $(if $(REF),--ref $(REF)) $(INSTRUCTIONS_ARGS)

# The breeding search for texts on which a parser's counted steps grow faster
# than the text (bench/growth_search/), from the catalogue of hostile.py
# and the families of counted.hpp: SEARCH_SECONDS of search from SEARCH_SEED,
# each lead then read at 1, 4 and 16 MB. It fails when a lead survives, and
# writes the survivors to build/search-leads.txt.
SEARCH_SECONDS ?= 600
SEARCH_SEED    ?= 1
SEARCH_ARGS    ?=
search: build
	$(PY) bench/search_seeds.py > build/search-seeds.txt
	build/corvane/growth_search --seconds $(SEARCH_SECONDS) --seed $(SEARCH_SEED) \
	    --seeds build/search-seeds.txt --out build/search-leads.txt $(SEARCH_ARGS)

clean:
	rm -rf build build-asan build-fuzz build-bench build-instructions build-logs
