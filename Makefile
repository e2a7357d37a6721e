# The README's commands. Every target does its own set-up on a new Debian machine.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run pictures test bench install fuzz fuzz-build check-content clean web

all: build

build:
	@tools/deps.sh build
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

run: build
	@./build/quorvalis $(ARGS)

# Every screen as the reader shows it, to PNG, the art pack and the index.
pictures: build
	@./build/quorvalis-pictures build/pictures

# The web edition: build-web/ holds the whole site (index.html, the reader
# as quorvalis.js and quorvalis.wasm, the terminal emulator's files). The
# emulator comes from npm, pinned by web/package-lock.json (npm ci, again
# only when the lockfile changed); the content packer is built for this
# machine first (build-tools/), then the reader with emscripten (build-wasm/),
# whose JavaScript tools find Debian's node-acorn on NODE_PATH.
WEB_ENV = NODE_PATH=/usr/share/nodejs
web:
	@tools/deps.sh web
	@cd web && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund --loglevel=error; }
	@cmake -S . -B build-tools -DCMAKE_BUILD_TYPE=Release -DQUORVALIS_TESTS=OFF >/dev/null
	@cmake --build build-tools --target qvpack -j $(JOBS)
	@$(WEB_ENV) emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release -DQUORVALIS_TESTS=OFF \
	  -DQUORVALIS_PACKER=$(CURDIR)/build-tools/tools/qvpack -DQUORVALIS_WEB_SITE=$(CURDIR)/build-web >/dev/null
	@$(WEB_ENV) cmake --build build-wasm --target web_site -j $(JOBS)

# Every test twice: in the release build, then under ASan and UBSan; then a
# short run of every fuzzer (clang, libFuzzer). The web edition is built
# first, for the browser tests.
test:
	@tools/deps.sh test
	@tools/deps.sh fuzz
	@tools/deps.sh browser
	@$(MAKE) --no-print-directory web
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)
	@cd build && ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUORVALIS_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	@cd build-sanitize && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz-build
	@cd build-fuzz && ctest --output-on-failure -j $(JOBS)

fuzz-build:
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVALIS_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-fuzz -j $(JOBS)

# The long runs: ten million executions or ten minutes for each fuzzer.
# Each run's whole output is kept in build-fuzz/fuzz/<name>.log; the run's
# own status, not the filter's, decides whether make fails.
FUZZ_RUNS ?= 10000000
FUZZ_SECONDS ?= 600
fuzz:
	@tools/deps.sh fuzz
	@$(MAKE) --no-print-directory fuzz-build
	@for f in $$(find build-fuzz/fuzz -maxdepth 1 -type f -executable -name 'fuzz_*' | sort); do \
	  n=$$(basename $$f); mkdir -p build-fuzz/fuzz/corpus/$$n; \
	  echo "== $$n $$(date -u +%Y-%m-%dT%H:%MZ)"; start=$$(date +%s); \
	  if $$f -runs=$(FUZZ_RUNS) -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=build-fuzz/fuzz/$$n- \
	    build-fuzz/fuzz/corpus/$$n $$(cat build-fuzz/fuzz/$$n.seeds 2>/dev/null) >build-fuzz/fuzz/$$n.log 2>&1; \
	  then result=passed; else result=FAILED; fi; \
	  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|Done|==.*ERROR|SUMMARY)" build-fuzz/fuzz/$$n.log; \
	  echo "$$n: $$result in $$(( $$(date +%s) - start )) s"; \
	  [ $$result = passed ] || exit 1; \
	done

bench:
	@tools/deps.sh test
	@tools/deps.sh browser
	@$(MAKE) --no-print-directory web
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)
	@for b in build/bench/bench_*; do [ -x "$$b" ] && "$$b"; done
	@node bench/web.mjs --site build-web

install: build
	@cmake --install build $(if $(PREFIX),--prefix $(PREFIX),)

check-content:
	@tools/check-content $(FILES)

clean:
	rm -rf build build-sanitize build-fuzz build-tools build-wasm build-web web/node_modules
