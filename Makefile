# orvanta — the two commands a fresh Debian 12 machine needs are `make run` and `make test`.
.PHONY: all setup build web native windows windows-build run test serve bench clean sanitize test-sanitize fuzz pictures

export NODE_PATH := /usr/share/nodejs
JOBS ?= $(shell nproc)

all: build

setup:
	@scripts/setup

build: setup
	@$(MAKE) --no-print-directory web native

web:
	@test -f build/web/build.ninja || emcmake cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)

native: web
	@test -f build/native/build.ninja || cmake --preset native >/dev/null
	@cmake --build --preset native -j $(JOBS)

# The Windows shell, cross-built with mingw-w64: build/windows/orvanta.exe, and the shell's tests
# as Windows programs, which make test runs under Wine. Installs the toolchain first
# (scripts/setup-windows); the web build provides web-mobile/, the native build the catalogue
# embedder.
windows: setup
	@scripts/setup-windows
	@$(MAKE) --no-print-directory web
	@test -f build/native/build.ninja || cmake --preset native >/dev/null
	@cmake --build --preset native -j $(JOBS) --target orvanta-embed
	@$(MAKE) --no-print-directory windows-build

windows-build:
	@test -f build/windows/build.ninja || cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

run: build
	@scripts/run build/native/shell/orvanta

# Where the Windows toolchain is installed (scripts/setup --windows), the Windows shell is built
# and checked too; elsewhere its checks are skipped.
test: build
	@if scripts/setup-windows --check; then $(MAKE) --no-print-directory windows-build; fi
	@scripts/run-tests

# Every native test under AddressSanitizer + UndefinedBehaviorSanitizer, in build/sanitize; it
# embeds the front end that the normal build made (web-mobile/).
sanitize: setup
	@$(MAKE) --no-print-directory web
	@test -f build/sanitize/build.ninja || cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)

test-sanitize: sanitize
	@scripts/run-sanitize-tests

# The libFuzzer targets of fuzz/ (clang), each run for FUZZ_SECONDS; fails on any finding.
FUZZ_SECONDS ?= 60
fuzz: setup
	@$(MAKE) --no-print-directory web
	@test -f build/fuzz/build.ninja || cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run

# The README's pictures of the eight areas (docs/pictures/), from the native frame renderer.
pictures: build
	@scripts/render-pictures

serve: build
	@build/native/tools/orvanta-serve

bench: build
	@build/native/bench/orvanta-bench
	@build/native/bench/orvanta-scene-bench
	@build/native/bench/orvanta-lighting-bench
	@build/native/bench/orvanta-shadow-mesh-bench
	@build/native/bench/orvanta-tmx-bench
	@build/native/bench/orvanta-receiver-shader-bench
	@build/native/bench/orvanta-skeleton-bench
	@node bench/browser_bench.mjs
	@node bench/frame_rate_bench.mjs
	@node bench/side_by_side_bench.mjs
	@node bench/start_up_bench.mjs
	@build/native/bench/orvanta-frame-breakdown
	@node bench/frame_breakdown.mjs
	@build/native/engine/render/engine_render_bench

clean:
	rm -rf build web-mobile
