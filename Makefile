# The two commands of the README, plus the benchmarks.
#   make run ARGS="$HOME/notes.txt"    build a Release build and run orvelle with ARGS
#   make test                          sanitized Debug build and the whole test suite
#   make bench                         build and run the benchmarks
#   make screenshots                   every screen of the window as PNGs in build/screenshots
#   make fuzz                          build the fuzz targets with clang and fuzz for FUZZ_SECONDS
#   make install [PREFIX=/usr/local] [DESTDIR=/stage]   build (Release) and install
#   make package                       build (Release) and make the Debian package in build/release/packages
#   make web-screenshots               the link page in each language, light and dark, as PNGs
.PHONY: run test bench fuzz screenshots web-screenshots deps configure-release configure-debug clean install package

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

deps:
	@scripts/install-deps

configure-release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELLE_BUILD_TESTS=OFF $(CMAKE_FLAGS)

run: configure-release
	cmake --build build/release -j $(JOBS)
	build/release/host/orvelle $(ARGS)

# The prefix is fixed when the release tree is configured; DESTDIR stages the files elsewhere (and
# then leaves the desktop registration to whatever installs them from there).
PREFIX ?= /usr/local
install: configure-release
	cmake -S . -B build/release -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
	cmake --build build/release -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install build/release

package: configure-release
	cmake --build build/release -j $(JOBS)
	cd build/release && cpack -G DEB
	@ls -1 build/release/packages/*.deb

configure-debug: deps
	cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DORVELLE_SANITIZE=ON -DORVELLE_WERROR=ON -DORVELLE_BUILD_TESTS=ON $(CMAKE_FLAGS)

test: configure-debug
	cmake --build build/debug -j $(JOBS)
	scripts/test-session ctest --test-dir build/debug --output-on-failure -j $(JOBS)

# Every screen of the window in English, German and Spanish, light and dark, into build/screenshots.
screenshots: configure-debug
	cmake --build build/debug -j $(JOBS) --target orvelle_screenshots
	rm -rf build/screenshots
	build/debug/tests/orvelle_screenshots build/screenshots

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DORVELLE_BUILD_TESTS=OFF -DORVELLE_BUILD_BENCH=ON $(CMAKE_FLAGS)
	cmake --build build/bench -j $(JOBS)
	@for b in $$(find build/bench/bench -maxdepth 1 -type f -perm -u+x -name 'orvelle_bench_*' | sort); do \
	  echo "== $$b"; scripts/test-session "$$b" || exit 1; done

# libFuzzer needs clang; the whole build/fuzz tree is compiled by it with coverage hooks and
# sanitizers. Each target is fuzzed in turn for FUZZ_SECONDS, with one job. New inputs found on the
# way land in build/fuzz/corpus/<target>, never in the checked-in corpus: minimise them into it
# with -merge=1 by hand. FUZZ_TARGETS picks some of them.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= link_decoder keeper_protocol window_frames
fuzz: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DORVELLE_BUILD_TESTS=OFF -DORVELLE_BUILD_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build build/fuzz -j $(JOBS) --target $(foreach t,$(FUZZ_TARGETS),orvelle_$(t)_fuzz)
	mkdir -p build/fuzz/findings
	@# -jobs runs the fuzzer in a child that logs to fuzz-0.log in the working folder.
	@for t in $(FUZZ_TARGETS); do \
	  echo "== $$t"; mkdir -p build/fuzz/corpus/$$t; \
	  ( cd build/fuzz && tests/fuzz/orvelle_$${t}_fuzz corpus/$$t $(CURDIR)/tests/fuzz/corpus/$$t \
	    -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 -max_len=4096 \
	    -jobs=1 -workers=1 -artifact_prefix=findings/$$t- $(FUZZ_ARGS); status=$$?; \
	    tail -n 30 fuzz-0.log; exit $$status ) || exit 1; \
	done

# Headless Chromium serves web/ from 127.0.0.1 and photographs the link page.
web-screenshots: deps
	/usr/bin/python3 tests/web/screenshots.py build/web-screenshots

clean:
	rm -rf build
