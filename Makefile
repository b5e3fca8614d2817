# The two commands of the README, plus the benchmarks.
#   make run ARGS="$HOME/notes.txt"    build a Release build and run orvelle with ARGS
#   make test                          sanitized Debug build and the whole test suite
#   make bench                         build and run the benchmarks
.PHONY: run test bench deps configure-release configure-debug clean

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

deps:
	@scripts/install-deps

configure-release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELLE_BUILD_TESTS=OFF $(CMAKE_FLAGS)

run: configure-release
	cmake --build build/release -j $(JOBS)
	build/release/host/orvelle $(ARGS)

configure-debug: deps
	cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DORVELLE_SANITIZE=ON -DORVELLE_WERROR=ON -DORVELLE_BUILD_TESTS=ON $(CMAKE_FLAGS)

test: configure-debug
	cmake --build build/debug -j $(JOBS)
	scripts/test-session ctest --test-dir build/debug --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DORVELLE_BUILD_TESTS=OFF -DORVELLE_BUILD_BENCH=ON $(CMAKE_FLAGS)
	cmake --build build/bench -j $(JOBS)
	@for b in $$(find build/bench/bench -maxdepth 1 -type f -perm -u+x -name 'orvelle_bench_*' | sort); do \
	  echo "== $$b"; scripts/test-session "$$b" || exit 1; done

clean:
	rm -rf build
