# SPDX-License-Identifier: MIT
# Runica: `make run` opens the program in a ready demo folder; `make test` builds and runs
# every test (also under AddressSanitizer and UndefinedBehaviorSanitizer); `make bench`
# measures. Each first installs the Debian packages it needs: `make build` and `make run`
# those of the programs, and build them without the tests; the others also those of the
# tests (scripts/install-deps.sh).

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
CMAKE_FLAGS ?=
# A new build folder is made for Ninja, which runs the compilers with less overhead than
# Makefiles do; a folder keeps the generator it was made with.
CMAKE_GENERATOR ?= Ninja
export CMAKE_GENERATOR

.PHONY: all deps deps-tests build run test test-release test-asan bench docs clean web serve

all: build

deps:
	@scripts/install-deps.sh

deps-tests:
	@scripts/install-deps.sh --tests

# The programs alone: the tests are `make test`'s, which turns them on in the same folder.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNICA_WERROR=ON -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# As the desktop entry does: runica-launch prepares ~/Runica (the data files from the build)
# and starts the build's runica there, so fonts saved without a path outlive `make clean`.
# A closed window, Ctrl+Break and a signal end it with 255: the end of a run, not a failure.
run: build
	@RUNICA_DATA=$(CURDIR)/$(BUILD)/demo $(CURDIR)/$(BUILD)/runica-launch; rc=$$?; [ $$rc -eq 0 ] || [ $$rc -eq 255 ] || exit $$rc

# `make test` runs what test-release, test-asan and test-fuzz run. Most of its time is
# compiling, and the release build's tests mostly wait (on windows, the browser, the
# program's own pauses), so it runs as two chains side by side (make -j 2). One compiles
# the web page, the sanitizer build and the fuzz build, one after another at the lowest
# priority (nice 19), on what the other leaves idle, each into its folder's build.log
# (shown whole if it fails). The other compiles the release build, runs its tests but the
# web page's, and then, each once its build is there, the web page's tests, the sanitizer
# build's tests and the fuzz targets.
test: deps-tests
	@$(MAKE) --no-print-directory -j 2 test-fuzz-targets

.PHONY: test-aside-web test-aside-asan test-aside-fuzz test-but-web test-web test-sanitized test-fuzz-targets

test-aside-web:
	@mkdir -p $(WEB_BUILD)
	@echo "make test: the web page, $(ASAN_BUILD) and $(FUZZ_BUILD) compile meanwhile at the lowest priority, into their build.log"
	@nice -n 19 $(MAKE) --no-print-directory web >$(WEB_BUILD)/build.log 2>&1 || { cat $(WEB_BUILD)/build.log; exit 1; }
	@echo "make test: the web page built"
test-aside-asan: test-aside-web
	@mkdir -p $(ASAN_BUILD)
	@nice -n 19 $(MAKE) --no-print-directory asan-build >$(ASAN_BUILD)/build.log 2>&1 || { cat $(ASAN_BUILD)/build.log; exit 1; }
	@echo "make test: $(ASAN_BUILD) built"
test-aside-fuzz: test-aside-asan
	@mkdir -p $(FUZZ_BUILD)
	@nice -n 19 $(MAKE) --no-print-directory fuzz-build >$(FUZZ_BUILD)/build.log 2>&1 || { cat $(FUZZ_BUILD)/build.log; exit 1; }
	@echo "make test: $(FUZZ_BUILD) built"

test-but-web: release-build
	$(RELEASE_CTEST) -LE web
test-web: test-but-web test-aside-web
	$(RELEASE_CTEST) -L web
test-sanitized: test-web test-aside-asan
	$(SANITIZER_OPTIONS) $(ASAN_CTEST)
test-fuzz-targets: test-sanitized test-aside-fuzz
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The web tests (label web) run in the release build's ctest and drive the page `make web`
# built, so it is built first.
test-release: deps-tests web release-build
	$(RELEASE_CTEST)

release-build: deps-tests
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNICA_WERROR=ON -DBUILD_TESTING=ON \
	  -DRUNICA_WEB_BUILD=$(CURDIR)/$(WEB_BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# ctest fails where it finds no test (a folder configured without them) instead of passing
# on nothing.
RELEASE_CTEST = ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --no-tests=error

# The sanitizer build is clang's, as the fuzz build is: at -O0 it compiles in half the time
# gcc takes, and it checks the code under a second compiler's warnings.
ASAN_CONFIGURE = cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DRUNICA_SANITIZE=ON -DRUNICA_WERROR=ON -DBUILD_TESTING=ON $(CMAKE_FLAGS)
SANITIZER_OPTIONS = ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

ASAN_CTEST = ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure --no-tests=error -LE 'xvfb|web'

test-asan: asan-build
	$(SANITIZER_OPTIONS) $(ASAN_CTEST)

asan-build: deps-tests
	$(ASAN_CONFIGURE)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

bench: deps-tests web
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DRUNICA_BENCH=ON -DBUILD_TESTING=OFF -DRUNICA_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bash bench/run.sh $(BENCH_BUILD)
	bash bench/tools.sh $(BENCH_BUILD)
	/usr/bin/python3 -B bench/web_bench.py $(WEB_BUILD)

# The pictures of the README, made by runica-script from docs/shots/*.script, and the web
# page's by headless Chromium.
docs: deps-tests build web
	scripts/make-doc-shots.sh $(BUILD)
	/usr/bin/python3 -B scripts/make-web-shot.py $(WEB_BUILD) docs/web.png
	scripts/make-convert-shot.sh $(BUILD)
	scripts/make-font-sheet.sh $(BUILD)
	scripts/make-sample-text.sh $(BUILD)
	scripts/make-game-shots.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)

# ---- the web page: `make web` builds it into build-web/, `make serve` serves it --------
# Debian's emscripten: its JavaScript tools find their modules (acorn) only on NODE_PATH
# where another node comes first; its ports are frozen, so scripts/web-libs.sh builds the C
# libraries the page needs from Debian's sources, once, into $(WEB_BUILD)/prefix.
WEB_BUILD ?= build-web
PORT ?= 8000
web: export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
web:
	@scripts/install-deps.sh --web
	scripts/web-libs.sh $(WEB_BUILD) $(JOBS)
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DRUNICA_WERROR=ON -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(WEB_BUILD) -j $(JOBS)

serve: web
	python3 platform/web/serve.py $(WEB_BUILD) $(PORT)

# ---- random and hostile input: the fuzz targets, and `make soak` -----------------------
# The fuzz targets are built with clang in a folder of their own; `make test` runs each for
# FUZZ_SECONDS on its seed corpus, `make soak` for SOAK_FUZZ_SECONDS, after a million
# monkey steps under AddressSanitizer and UndefinedBehaviorSanitizer from a fresh seed
# (printed; RUNICA_MONKEY_FIRST_SEED=N repeats a soak).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 10
SOAK_FUZZ_SECONDS ?= 600
SOAK_MONKEY_SEEDS ?= 500
SOAK_MONKEY_STEPS ?= 2000

.PHONY: fuzz-build test-fuzz soak soak-monkey soak-fuzz

fuzz-build: deps-tests
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DRUNICA_FUZZ=ON -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target runica-fuzzers

test-fuzz: fuzz-build
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

soak: deps-tests soak-monkey soak-fuzz

soak-monkey: deps-tests
	$(ASAN_CONFIGURE)
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target monkey_test
	cd $(ASAN_BUILD)/tests && $(SANITIZER_OPTIONS) \
	  RUNICA_MONKEY_SEEDS=$(SOAK_MONKEY_SEEDS) RUNICA_MONKEY_STEPS=$(SOAK_MONKEY_STEPS) \
	  RUNICA_MONKEY_FIRST_SEED=$${RUNICA_MONKEY_FIRST_SEED:-$$(( $$(date +%s) % 1000000000 ))} \
	  ./monkey_test

soak-fuzz: fuzz-build
	bash fuzz/run.sh $(FUZZ_BUILD) $(SOAK_FUZZ_SECONDS)
