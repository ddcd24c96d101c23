# Set-up, build, run and test. `make run GAME=file` and `make test` do everything from scratch.
BUILD := build
BUILD_SAN := build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Warnings are errors in CI (.ci/run sets CI=true) and wherever WERROR=ON is given.
WERROR ?= $(if $(CI),ON,OFF)

.PHONY: all deps configure build run test test-sanitize includes bench clean

all: build

deps:
	@sh tools/setup-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORV_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/zorvane $(GAME)

# Every test in the release build, then the readers of outside bytes again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
test: build includes test-sanitize
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	@cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_SANITIZE=ON -DZORV_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_SAN) -j $(JOBS) --target zorv_tests zorv_fixtures
	cd $(BUILD_SAN) && ctest --output-on-failure -j $(JOBS) -L sanitize

# The include graph of src/: no cycles beyond the allowed ones, no layer including a higher one.
# The core's include rules and the front end's layers.
INCLUDES_FLAGS ?= --frontend
includes:
	python3 tools/includegraph.py $(INCLUDES_FLAGS)

bench: build
	./$(BUILD)/zorv_bench

clean:
	rm -rf $(BUILD) $(BUILD_SAN)
