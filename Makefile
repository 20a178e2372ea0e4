# orvanta — the two commands a fresh Debian 12 machine needs are `make run` and `make test`.
.PHONY: all setup build web native run test serve bench clean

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

run: build
	@scripts/run build/native/shell/orvanta

test: build
	@scripts/run-tests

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
	@build/native/engine/render/engine_render_bench

clean:
	rm -rf build web-mobile
