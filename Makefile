# Keo Burst: `make play` builds and starts the game; `make test` builds and
# runs every test. Both install missing Debian packages first. The build
# directories come from CMakePresets.json ("default" is build/, "asan" is
# build-asan/). `make package` makes the Debian package, `make install-test`
# checks it and plays a match with the unpacked binary.
PRESET ?= default
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
BUILD = $(if $(filter default,$(PRESET)),build,build-$(PRESET))

.PHONY: play test bootstrap configure build bench sanitize package install-test fuzz clean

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

install-test: bootstrap
	@bash scripts/bootstrap.sh --ci
	@JOBS=$(JOBS) bash scripts/install-test.sh

# Every fuzz target for FUZZ_SECONDS (default 30) each on its seed corpus.
FUZZ_SECONDS ?= 30
fuzz:
	@bash scripts/bootstrap.sh --fuzz
	@JOBS=$(JOBS) bash scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf build build-asan build-release build-package build-fuzz
