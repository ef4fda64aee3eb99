# Wraps CMake so that two commands set everything up: `make run` and `make test`.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build test run sanitize bench fuzz clean format deps

all: build

deps:
	@bash .ci/deps

build/build.ninja:
	@bash .ci/deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: build/build.ninja
	cmake --build build -j $(JOBS)

test: build
	cd build && ctest --output-on-failure -j $(JOBS) --timeout 300

# Only what the example needs: the program (and the data files beside it), not the tests.
run: build/build.ninja
	cmake --build build -j $(JOBS) --target velbrick tool_display_file
	@bash examples/run.sh build

build-san/build.ninja:
	@bash .ci/deps
	cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVB_SANITIZE=ON $(CMAKE_FLAGS)

sanitize: build-san/build.ninja
	cmake --build build-san -j $(JOBS)
	cd build-san && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 600

build-bench/build.ninja:
	@bash .ci/deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVB_BENCH=ON $(CMAKE_FLAGS)

# The program that the batch benchmark compares this build with, unless VB_BENCH_BASELINE
# names another: the one of the commit the speed work began from, built once into build-bench.
BENCH_BASELINE_COMMIT ?= 841c152

bench: build-bench/build.ninja
	cmake --build build-bench -j $(JOBS)
	@base="$${VB_BENCH_BASELINE:-}"; why=; \
	if [ -z "$$base" ]; then \
	  base=$$(bash bench/baseline.sh $(BENCH_BASELINE_COMMIT) build-bench/baseline $(JOBS) 2>build-bench/baseline.why) \
	    || why=$$(tail -n 1 build-bench/baseline.why); \
	fi; \
	for b in build-bench/bench/bench_*; do echo "== $$b"; \
	  VB_BENCH_BASELINE="$$base" VB_BENCH_BASELINE_WHY="$$why" $$b || exit 1; done

build-fuzz/build.ninja:
	@bash .ci/deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVB_FUZZ=ON $(CMAKE_FLAGS)

fuzz: build-fuzz/build.ninja
	cmake --build build-fuzz -j $(JOBS)
	@echo "Fuzz targets: build-fuzz/fuzz/fuzz_*  (run one with: build-fuzz/fuzz/fuzz_NAME -max_total_time=600)"

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-san build-bench build-fuzz
