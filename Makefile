# Keo Burst: `make play` builds and starts the game; `make test` builds and
# runs every test. Both install missing Debian packages first. The build
# directories come from CMakePresets.json ("default" is build/, "asan" is
# build-asan/). `make package` makes the Debian package, `make install-test`
# checks it and plays a match with the unpacked binary.
PRESET ?= default
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
BUILD = $(if $(filter default,$(PRESET)),build,build-$(PRESET))

.PHONY: play test bootstrap configure build bench sanitize package install-test fuzz web serve-web web-test clean \
        server server-package

bootstrap:
	@bash scripts/bootstrap.sh

configure: bootstrap
	@cmake --preset $(PRESET) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# Only the game itself, so that the first start does not wait for the tests.
# make play ARGS="--size 600x1000" passes flags to the game.
play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target keoburst
	./$(BUILD)/src/app/keoburst $(ARGS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/*/bench_*; do echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true; done

# The tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@$(MAKE) --no-print-directory test PRESET=asan

# build-package/keoburst_VERSION_ARCH.deb (binary in /usr/games, data in /usr/share/keoburst).
package: bootstrap
	@cmake --preset package >/dev/null
	@cmake --build --preset package -j $(JOBS)
	@cpack --preset package

# The leaderboard server on 127.0.0.1 with a throw-away PostgreSQL cluster in
# build/server-pg/ (PORT=8700, CONTENT=DIR); Ctrl-C stops both.
server: configure
	@cmake --build $(BUILD) -j $(JOBS) --target keoburst-server
	@bash scripts/server-dev.sh

# build-package/keoburst-server_VERSION_ARCH.deb, checked with lintian.
server-package: bootstrap
	@bash scripts/bootstrap.sh --ci
	@JOBS=$(JOBS) bash scripts/server-package.sh

install-test: bootstrap
	@bash scripts/bootstrap.sh --ci
	@JOBS=$(JOBS) bash scripts/install-test.sh

# Every fuzz target for FUZZ_SECONDS (default 30) each on its seed corpus.
FUZZ_SECONDS ?= 30
fuzz:
	@bash scripts/bootstrap.sh --fuzz
	@JOBS=$(JOBS) bash scripts/fuzz.sh $(FUZZ_SECONDS)

# The web build: build-web/keoburst.html, .js, .wasm and .data, the service
# worker, the manifest and its icons, and compressed copies. Its libraries
# are built once by scripts/web-deps.sh (minutes, then cached; a new cache
# folder configures build-web/ afresh); the sound clips come from the native
# build's synthesiser, the icons from its icon renderer.
web: configure
	@bash scripts/bootstrap.sh --web
	@cmake --build build -j $(JOBS) --target keoburst_sounds keoburst-iconrender
	@bash scripts/web-icons.sh build/tools/iconrender/keoburst-iconrender build/generated/web-icons
	@prefix=$$(JOBS=$(JOBS) bash scripts/web-deps.sh) && \
	  { grep -qsx "KEOBURST_WEB_PREFIX:PATH=$$prefix" build-web/CMakeCache.txt || rm -f build-web/CMakeCache.txt; } && \
	  cmake --preset web -DKEOBURST_WEB_PREFIX="$$prefix" -DKEOBURST_WEB_SOUNDS="$(CURDIR)/build/generated/sounds" \
	    -DKEOBURST_WEB_ICONS="$(CURDIR)/build/generated/web-icons" >/dev/null
	@cmake --build --preset web -j $(JOBS)
	@ls -l build-web/keoburst.html build-web/keoburst.js build-web/keoburst.wasm build-web/keoburst.data

# Serves build-web/ on http://127.0.0.1:8080/ (PORT=... to change).
serve-web: web
	node web/serve.js build-web $(or $(PORT),8080)

# The browser test: headless Chromium as a phone, driven by web/test/phone_test.js.
web-test: web
	@bash web/test/run.sh

clean:
	rm -rf build build-asan build-release build-package build-fuzz build-web
