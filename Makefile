# The README's commands. Every target does its own set-up on a new Debian machine.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test bench install fuzz check-content clean

all: build

build:
	@tools/deps.sh build
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

run: build
	@./build/quorvalis $(ARGS)

# Every test twice: in the release build, then under ASan and UBSan.
test:
	@tools/deps.sh test
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)
	@cd build && ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUORVALIS_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	@cd build-sanitize && ctest --output-on-failure -j $(JOBS)

bench:
	@tools/deps.sh test
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)
	@for b in build/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

install: build
	@cmake --install build $(if $(PREFIX),--prefix $(PREFIX),)

check-content:
	@tools/check-content $(FILES)

clean:
	rm -rf build build-sanitize build-fuzz
