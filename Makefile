# Plexor: `make run` builds and starts the server, `make test` builds and runs every test.
SHELL := /bin/bash
JOBS  ?= $(shell nproc)
ROOT  := $(CURDIR)
# The tests build optimised with the sanitizers; `make test BUILD_TYPE=Debug`
# builds them unoptimised in a tree of its own.
BUILD_TYPE ?= RelWithDebInfo
TEST_DIR   := build/test$(if $(filter RelWithDebInfo,$(BUILD_TYPE)),,-$(BUILD_TYPE))

.PHONY: all deps build run test bench clean

all: build

deps:
	@./tools/install-deps

build: deps
	cmake -S . -B build/run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXOR_TESTS=OFF -DPLEXOR_BENCH=OFF
	cmake --build build/run -j$(JOBS)

run: build
	@./tools/run-server

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DPLEXOR_SANITIZE=ON
	cmake --build $(TEST_DIR) -j$(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j$(JOBS)

bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DPLEXOR_TESTS=OFF
	cmake --build build/bench -j$(JOBS)
	@for b in build/bench/bench/bench_*; do [ -x "$$b" ] && { echo "== $$b"; "$$b"; }; done

clean:
	rm -rf build
