# Front door: `make run` plays the sample content, `make play` plays a sample level headless,
# `make test` builds and runs every test.
PRESET ?= default
BUILD  := build/$(PRESET)
RUN_ARGS ?= --seconds 3

.PHONY: run play test asan-test bench build configure setup clean

run: build
	$(BUILD)/quillon --app $(BUILD)/samples/demo --resources samples/demo/resources --data $(BUILD)/run-data $(RUN_ARGS)

# Level 4 of the sample level package, played headless with its pinned seed and shots.
play: build
	$(BUILD)/quillon --app $(BUILD)/samples/demo --resources samples/demo/resources --data $(BUILD)/run-data \
	  --log off --play sample --level 4 --seed 1 --shots "62,62,158,14"

test: build
	ctest --preset $(PRESET)

asan-test:
	$(MAKE) test PRESET=asan

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2; done

build: configure
	cmake --build --preset $(PRESET)

configure: setup
	@[ -f $(BUILD)/build.ninja ] || cmake --preset $(PRESET)

setup:
	@scripts/setup

clean:
	rm -rf build
