BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
PREFIX ?= $(HOME)/.local

.PHONY: setup configure build run install test bench fuzz clean

setup:
	./scripts/setup

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Builds the app alone and starts it.
run: configure
	cmake --build $(BUILD) --target corvane -j $(JOBS)
	./$(BUILD)/src/corvane

# The app, the desktop widget, their desktop entries and the icon under PREFIX
# (~/.local unless given), and the app as the user's handler of corvane:// links.
install: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
	cmake --build $(BUILD) --target corvane corvane-widget -j $(JOBS)
	./scripts/install $(BUILD) "$(PREFIX)"

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Runs every benchmark, then fails if any of them missed a bound.
bench: build
	@status=0; for b in $(BUILD)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; \
		echo "== $$b"; $$b || status=1; done; exit $$status

# The fuzz targets of tests/fuzz, built with clang and its sanitizers in a
# folder of their own, each run for FUZZ_SECONDS. Not part of `make test`.
fuzz:
	./scripts/setup fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 -DCORVANE_FUZZ=ON
	cmake --build $(FUZZ_BUILD) --target corvane_fuzzers -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) ./scripts/fuzz $(FUZZ_BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
