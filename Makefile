# Keo Burst: `make play` builds and starts the game; `make test` builds and
# runs every test. Both install missing Debian packages first.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: play test bootstrap configure build bench sanitize clean

# make play ARGS="--size 600x1000" passes flags to the game.

bootstrap:
	@bash scripts/bootstrap.sh

configure: bootstrap
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the game itself, so that the first start does not wait for the tests.
play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target keoburst
	./$(BUILD)/src/app/keoburst $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	@for b in $(BUILD)/bench/*/bench_*; do echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true; done

# The tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_FLAGS="-DKEOBURST_SANITIZE=ON -DKEOBURST_BENCHMARKS=OFF $(CMAKE_FLAGS)"

clean:
	rm -rf build build-asan
