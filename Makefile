# The two commands of a fresh machine: `make play` and `make test`.
JOBS ?= $(shell nproc)
UW := build/default/underworld

.PHONY: play test deps build asan-test fuzz bench pictures format check-format check-includes consumer tidy pin-hashes fma-compare clean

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

# One picture of each mission at a telling moment and of the main menu,
# 640 x 360, into docs/: each taken by its scenario in tools/pictures/.
pictures: build
	@tools/pictures.sh $(UW)

format:
	find src tests bench fuzz -name '*.h' -o -name '*.cpp' | xargs clang-format -i

check-format:
	@find src tests bench fuzz -name '*.h' -o -name '*.cpp' | xargs clang-format --dry-run --Werror

# Every #include against the table of allowed layers and modules.
check-includes:
	@python3 tools/check_includes.py

# Installs the default build into build/install and builds and runs a small
# project of its own against the installed package.
consumer: build
	rm -rf build/install build/consumer
	cmake --install build/default --prefix build/install >/dev/null
	cmake -S tests/consumer -B build/consumer -G Ninja -DCMAKE_CXX_COMPILER=g++ \
	  -DCMAKE_PREFIX_PATH=$(CURDIR)/build/install >/dev/null
	cmake --build build/consumer -j $(JOBS)
	build/consumer/consumer

# Pins the hashes of the bot's log and of one won mission's scenario output
# (tests/pinned-outputs.txt) after a change of the game's behaviour.
pin-hashes: build
	python3 tools/outputs.py pin $(UW)

# Builds the program with clang for processors with fused multiply-add and
# compares every output of it (the bot's log, each scenario's) with the
# default build's.
fma-compare: build
	@if ! { grep -qw avx2 /proc/cpuinfo && grep -qw fma /proc/cpuinfo; } 2>/dev/null; then \
	  echo "fma-compare: this processor cannot run x86-64-v3 code; nothing compared"; exit 0; fi; \
	cmake --preset fma >/dev/null && \
	cmake --build --preset fma -j $(JOBS) --target underworld && \
	python3 tools/outputs.py compare $(UW) build/fma/underworld

# clang-tidy (checks in .clang-tidy) over every source file of the build.
tidy: build
	@tools/tidy.sh build/default $(JOBS)

clean:
	rm -rf build
