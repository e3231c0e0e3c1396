# Entry points for people and CI. The real build is CMake with presets (CMakePresets.json).
JOBS ?= $(shell nproc)

.PHONY: deps play test test-debug test-asan test-mobile test-tsan validate-levels bench clean

deps:
	@bash scripts/install-deps.sh

play: deps
	cmake --preset release
	cmake --build --preset release --target wildscope -j $(JOBS)
	./build/release/app/wildscope

test: deps test-debug test-asan test-mobile validate-levels

# One suite each, built and run through CTest with the preset of the same name:
#   debug   the whole suite
#   asan    the same under the address and undefined-behaviour sanitizers
#   mobile  the phones' configuration (OpenGL ES 3.0 only), built and tested on this machine
#   tsan    the same under the thread sanitizer (the navigation bake and web requests run on
#           worker threads); not part of `make test`
SUITES := debug asan mobile tsan
$(addprefix test-,$(SUITES)): test-%:
	cmake --preset $*
	cmake --build --preset $* -j $(JOBS)
	ctest --preset $* -j $(JOBS)

# The bot plays all 61 levels on the optimised build and must win each.
validate-levels:
	cmake --preset release
	cmake --build --preset release --target wildscope-sim -j $(JOBS)
	ctest --preset release -R level_validator

# Every fuzz target of fuzz/ for FUZZ_SECONDS each (clang's libFuzzer, sanitizers on), from seeds
# made of the real files; prints the executions per target.
FUZZ_SECONDS ?= 20
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz --target fuzz_all -j $(JOBS)
	bash scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)

# The preference store killed with SIGKILL at random moments, CRASH_ROUNDS times (CI runs 200).
CRASH_ROUNDS ?= 2000
crash-test: deps
	cmake --preset debug
	cmake --build --preset debug --target engine_prefs_crash_test -j $(JOBS)
	WILDSCOPE_CRASH_ROUNDS=$(CRASH_ROUNDS) ./build/debug/tests/engine/prefs/engine_prefs_crash_test

# Every benchmark: the Google Benchmark suites of bench/ (each executable there) and the headless
# runner's hunt benchmarks.
bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	@set -e; for b in build/release/bench/*; do [ -x "$$b" ] && [ -f "$$b" ] || continue; echo "== $$b"; $$b; done
	@echo "== build/release/bench/bench_render (OpenGL ES 3.0)"; WS_GL_API=gles build/release/bench/bench_render
	@echo "== the hunt's frame, alone and with 1,000 more animals; start-up, scene loads and peak memory"
	build/release/tools/wildscope-sim --bench-frame --level 5
	build/release/tools/wildscope-sim --bench-frame --level 5 --animals 1000
	build/release/tools/wildscope-sim --bench-load

clean:
	rm -rf build
