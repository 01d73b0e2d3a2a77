# Plexor: `make run` builds and starts the server, `make test` builds and runs every test.
SHELL := /bin/bash
JOBS  ?= $(shell nproc)
ROOT  := $(CURDIR)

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
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DPLEXOR_SANITIZE=ON
	cmake --build build/test -j$(JOBS)
	cd build/test && ctest --output-on-failure -j$(JOBS)

bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DPLEXOR_TESTS=OFF
	cmake --build build/bench -j$(JOBS)
	@for b in build/bench/bench/bench_*; do [ -x "$$b" ] && { echo "== $$b"; "$$b"; }; done

clean:
	rm -rf build
