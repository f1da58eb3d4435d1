# The two commands of a fresh machine: `make play` and `make test`.
JOBS ?= $(shell nproc)
UW := build/default/underworld

.PHONY: play test deps build asan-test fuzz bench format check-format clean

play: build
	$(UW) play

test: build
	ctest --preset default -j $(JOBS)

deps:
	@tools/deps.sh

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

asan-test: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/*.cpp)))

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target $(FUZZ_TARGETS)

bench: build
	@for b in build/default/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

format:
	find src tests bench fuzz -name '*.h' -o -name '*.cpp' | xargs clang-format -i

check-format:
	@find src tests bench fuzz -name '*.h' -o -name '*.cpp' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
