# Plexor: `make run` builds and starts the server, `make test` builds and runs every test,
# `make fuzz` builds the fuzz targets with clang and runs each for FUZZ_SECONDS,
# `make fuzz-merge` keeps what the runs found.
SHELL := /bin/bash
# Jobs, for the build: the lower of the cores and the memory
# available now divided by JOB_MEMORY_MB, at least one. JOBS=n overrides.
# Under the sanitizers one unit takes 3.0 GB (the gateway's TLS session, on
# Boost.Beast), three more 1.7 to 1.9 GB (the gateway's other sessions and
# its JSON unit), every other at most 1.2 GB, so 2 GB a job holds any mix of
# them: 2 jobs on 2 cores, about 10 on 16 cores with 24 GB.
JOB_MEMORY_MB ?= 2048
JOBS_FOR_MEMORY := $(shell awk -v per=$(JOB_MEMORY_MB) -v cores=$$(nproc) \
  '/^MemAvailable:/ { j = int($$2 / 1024 / per); if (j > cores) j = cores; if (j < 1) j = 1; print j }' /proc/meminfo)
JOBS  ?= $(or $(JOBS_FOR_MEMORY),1)
# ctest's jobs: the lower of four times the cores and the memory available
# now divided by TEST_JOB_MEMORY_MB. Most suites spend their time waiting on
# the servers and stand-ins they start: on two cores of a machine under a
# load of 20 to 35, the whole suite of a fresh tree took 609 s at 4 jobs,
# using half the two cores, and, every test passing, 351 and 338 s in two
# runs at 8; in a whole run under the sanitizers, 22 suites at once with their
# servers, stand-ins and databases took under 9 GB.
# TEST_JOBS=n overrides, as JOBS=n does for both.
TEST_JOB_MEMORY_MB ?= 1024
TEST_JOBS_FOR_MEMORY := $(shell awk -v per=$(TEST_JOB_MEMORY_MB) -v cores=$$((4 * $$(nproc))) \
  '/^MemAvailable:/ { j = int($$2 / 1024 / per); if (j > cores) j = cores; if (j < 1) j = 1; print j }' /proc/meminfo)
TEST_JOBS ?= $(if $(filter command line environment,$(origin JOBS)),$(JOBS),$(or $(TEST_JOBS_FOR_MEMORY),1))
ROOT  := $(CURDIR)
# A new build tree is generated for Ninja where it is installed (a tree
# keeps the generator it was made with): Ninja starts a target's units
# before the libraries it links are made, where Make's recursive passes
# take the targets in turn. The test tree from the compiler cache at 4
# jobs: 72 s wall and 179 CPU-s with Ninja, 189 s and 198 CPU-s with Make
# (under a load of 30 to 40). GENERATOR=... overrides.
GENERATOR ?= $(or $(CMAKE_GENERATOR),$(if $(shell command -v ninja),Ninja,Unix Makefiles))
CMAKE := CMAKE_GENERATOR="$(GENERATOR)" cmake
FUZZ_SECONDS ?= 60
FUZZ_DIR := build/fuzz
# The tests build optimised with the sanitizers; `make test BUILD_TYPE=Debug`
# builds them unoptimised in a tree of its own.
BUILD_TYPE ?= RelWithDebInfo
TEST_DIR   := build/test$(if $(filter RelWithDebInfo,$(BUILD_TYPE)),,-$(BUILD_TYPE))

.PHONY: all deps build run test bench fuzz soak clean

all: build

deps:
	@./tools/install-deps

build: deps
	$(CMAKE) -S . -B build/run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXOR_TESTS=OFF -DPLEXOR_BENCH=OFF
	cmake --build build/run -j$(JOBS)

run: build
	@./tools/run-server

# The benchmarks are built and run by `make bench`, in Release; the test
# tree, which never runs them, does not build them. TEST_CMAKE_ARGS adds
# settings to the test tree's configure (tools/dev/build-cost's unit log).
test: deps
	$(CMAKE) -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DPLEXOR_SANITIZE=ON -DPLEXOR_BENCH=OFF $(TEST_CMAKE_ARGS)
	cmake --build $(TEST_DIR) -j$(JOBS)
	@cd $(TEST_DIR) && { ctest --output-on-failure -j$(TEST_JOBS); rc=$$?; \
	  $(ROOT)/tools/dev/skipped-tests Testing/Temporary/LastTest.log; exit $$rc; }

bench: deps
	$(CMAKE) -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DPLEXOR_TESTS=OFF
	cmake --build build/bench -j$(JOBS)
	@for b in build/bench/bench/bench_*; do [ -x "$$b" ] && { echo "== $$b"; "$$b"; }; done

# `make soak SEED=n STEPS=n [DB=postgresql]`: one seed of the randomized
# calls under faults, as many steps as asked, on the sanitizer test tree;
# the server's resident memory, descriptors and threads are printed every
# ten steps and held within bounds. A failure prints the seed's replay.
SEED  ?= 1
STEPS ?= 1000
soak: deps
	$(CMAKE) -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DPLEXOR_SANITIZE=ON -DPLEXOR_BENCH=OFF
	cmake --build $(TEST_DIR) -j$(JOBS) --target test_e2e
	cd $(TEST_DIR)/tests/e2e && PLEXOR_TEST_BUILD_DIR=$(abspath $(TEST_DIR)) PLEXOR_RANDOM_SEED=$(SEED) \
	  PLEXOR_RANDOM_STEPS=$(STEPS) $(if $(DB),PLEXOR_RANDOM_DB=$(DB)) $(if $(FAULTS),PLEXOR_RANDOM_FAULTS=$(FAULTS)) \
	  $(if $(FAILOVER),PLEXOR_RANDOM_FAILOVER=1) \
	  ./test_e2e --gtest_filter='ReplaySeed.*'

# Each target tests/<layer>/fuzz/fuzz_<name>.cc starts from its seeds in
# tests/<layer>/fuzz/corpus/<name>/ and keeps what it finds in the build
# folder; a crash ends that target's run and leaves its input in
# $(FUZZ_DIR)/artifacts/, the other targets still run, and the failed ones
# are named at the end. `make fuzz-merge` then keeps what the runs found
# that reaches code the corpora do not (-merge=1), so the gate, which
# replays the corpora, replays it too.
FUZZ_TARGETS = $(wildcard tests/*/fuzz/fuzz_*.cc)
.PHONY: fuzz-build fuzz-merge
fuzz-build: deps
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang (libFuzzer)"; exit 1; }
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXOR_SANITIZE=ON \
	  -DPLEXOR_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target plexor_fuzz

fuzz: fuzz-build
	@failed=; for src in $(FUZZ_TARGETS); do \
	  dir=$${src%/fuzz/*}; name=$$(basename $$src .cc); short=$${name#fuzz_}; \
	  found=$(FUZZ_DIR)/$$dir/fuzz-corpus/$$short; \
	  mkdir -p $$found $(FUZZ_DIR)/artifacts/$$short; \
	  corpora=$$(for c in $$dir/fuzz/corpus/$$short $$dir/fuzz/found/$$short; do [ -d $$c ] && echo $$c; done); \
	  [ -x $(FUZZ_DIR)/$$dir/$$name ] || { echo "== $$name: not built, skipped"; continue; }; \
	  echo "== $$name for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_DIR)/$$dir/$$name -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/$$short/ $$found $$corpora || failed="$$failed $$name"; \
	done; \
	if [ -n "$$failed" ]; then echo "make fuzz: failed:$$failed (inputs in $(FUZZ_DIR)/artifacts/)"; exit 1; fi

# The seeds stay as they were written; what the runs found that reaches
# code neither the seeds nor the inputs kept before reach goes to
# tests/<layer>/fuzz/found/<name>/.
fuzz-merge: fuzz-build
	@failed=; for src in $(FUZZ_TARGETS); do \
	  dir=$${src%/fuzz/*}; name=$$(basename $$src .cc); short=$${name#fuzz_}; \
	  [ -x $(FUZZ_DIR)/$$dir/$$name ] || { echo "$$name: not built, skipped"; continue; }; \
	  found=$(FUZZ_DIR)/$$dir/fuzz-corpus/$$short; seeds=$$dir/fuzz/corpus/$$short; kept=$$dir/fuzz/found/$$short; \
	  all=$(FUZZ_DIR)/merge/$$short; rm -rf $$all; mkdir -p $$found $$kept $$all; \
	  cp $$seeds/* $$kept/* $$all/ 2>/dev/null; \
	  $(FUZZ_DIR)/$$dir/$$name -merge=1 $$all $$found 2>$(FUZZ_DIR)/merge-$$short.log || \
	    { echo "$$name: failed, see $(FUZZ_DIR)/merge-$$short.log"; failed="$$failed $$name"; continue; }; \
	  for f in $$all/*; do n=$$(basename $$f); [ -e $$seeds/$$n ] || [ -e $$kept/$$n ] || cp $$f $$kept/; done; \
	  rmdir $$kept 2>/dev/null; \
	  echo "$$name: $$(ls $$seeds | wc -l) seeds, $$(ls $$kept 2>/dev/null | wc -l) found," \
	    "$$(cat $$seeds/* $$kept/* 2>/dev/null | wc -c) bytes"; \
	done; \
	if [ -n "$$failed" ]; then echo "make fuzz-merge: failed:$$failed"; exit 1; fi

# `make install DESTDIR=<stage> PLEXOR_ROOT=<root>`: the built programs,
# schema, catalogs, counter definitions and units in the layout the server
# reads below its root (default /var/lib/plexor, the package's).
.PHONY: install deb
install: build
	DESTDIR="$(DESTDIR)" cmake --install build/run --prefix "$(or $(PLEXOR_ROOT),/var/lib/plexor)"

# `make deb`: the Debian package of a Release build made with the
# distribution's hardening flags (dpkg-buildflags: fortify, stack
# protector, relro and bindnow; PIE is the compiler's default), in
# build/deb/. The sanitizer test tree keeps its own flags.
DEB_BUILD_DIR := build/release
deb: deps
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	$(CMAKE) -S . -B $(DEB_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DPLEXOR_TESTS=OFF -DPLEXOR_BENCH=OFF \
	  -DCMAKE_C_FLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  -DCMAKE_SHARED_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(DEB_BUILD_DIR) -j$(JOBS)
	./packaging/make-deb $(DEB_BUILD_DIR) build/deb

clean:
	rm -rf build
