# The two commands of the README: `make run` and `make test`. Both install what is
# missing first, so they work on a fresh Debian 12 machine.

# A job per processor, but no more than the memory holds: a file compiled under the
# sanitizers takes up to about 2 GB (the heaviest batches also share a pool of their own,
# sized the same way by CMake), and a machine's processor count can be larger than the
# share of memory it gives each one.
NPROC := $(shell nproc 2>/dev/null || echo 2)
MEMORY_MIB := $(shell sh scripts/memory-mib)
JOBS ?= $(shell n=$(NPROC); m=$$(( $(or $(MEMORY_MIB),4096) / 2048 )); [ $$m -ge 1 ] || m=1; echo $$(( n < m ? n : m )))
# A clean build can still have a compiler killed for memory where a machine shares its
# memory or has less than it reports: a sanitized build on a checking machine once was, with
# many jobs at once. What is left is then built again with fewer jobs; a file that really
# does not compile fails there as well.
# The tests that drive a real window spend most of their time waiting on it (a quarter
# of a processor each), so the test stage runs three times as many tests at once as the
# build runs compilers, as far as memory allows a gigabyte each.
TEST_JOBS ?= $(shell j=$$(( $(JOBS) * 3 )); m=$$(( $(or $(MEMORY_MIB),4096) / 1024 )); [ $$m -ge 1 ] || m=1; echo $$(( j < m ? j : m )))
RETRY_JOBS ?= $(shell j=$(JOBS); [ $$j -gt 2 ] && echo 2 || echo 1)
build_tree = cmake --build $(1) -j $(JOBS) || { echo "The build stopped; building what is left $(RETRY_JOBS) job(s) at a time."; cmake --build $(1) -j $(RETRY_JOBS); }
GENERATOR := -G Ninja -DFOLIUM_MEMORY_MIB=$(or $(MEMORY_MIB),4096)
# A shared base dir lets a clone in another folder hit the same compiler cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

RELEASE_DIR := build/release
TEST_DIR := build/test
TSAN_DIR := build/tsan
BENCH_DIR := build/bench

.PHONY: all deps build run install test test-asan test-tsan bench format lint clean check-structure

all: build

deps:
	@bash scripts/install-deps.sh

$(RELEASE_DIR)/build.ninja: | deps
	cmake -S . -B $(RELEASE_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOLIUM_BUILD_TESTS=OFF

build: deps $(RELEASE_DIR)/build.ninja
	$(call build_tree,$(RELEASE_DIR))

run: build
	./$(RELEASE_DIR)/apps/folium/quire $(ARGS)

# The program, its launcher entry and its icon under PREFIX; DESTDIR stages the tree for a
# package (make install PREFIX=/usr DESTDIR=/tmp/stage).
PREFIX ?= /usr/local
install: build
	DESTDIR=$(DESTDIR) cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

# Tests run under AddressSanitizer and UBSan: the readers face hostile files, and a
# sanitizer report there is a failed test. Line tables (-g1) are all a sanitizer report
# needs for its file:line frames; full debug information made compiling a third slower.
$(TEST_DIR)/build.ninja: | deps
	cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DFOLIUM_SANITIZE=ON

test: deps $(TEST_DIR)/build.ninja
	$(call build_tree,$(TEST_DIR))
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(TEST_DIR) --output-on-failure -j $(TEST_JOBS)

test-asan: test

# The layering rules over the sources alone, without a build; `make test` runs them too,
# as tests of its own.
check-structure:
	python3 scripts/check-structure
	python3 scripts/check-structure-test
	python3 scripts/check-families
	python3 scripts/check-families-test
	python3 scripts/check-notices
	python3 scripts/check-notices-test
	python3 scripts/check-growth
	python3 scripts/check-growth-test

$(TSAN_DIR)/build.ninja: | deps
	cmake -S . -B $(TSAN_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DFOLIUM_TSAN=ON

test-tsan: deps $(TSAN_DIR)/build.ninja
	$(call build_tree,$(TSAN_DIR))
	ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) -R Thread

$(BENCH_DIR)/build.ninja: | deps
	cmake -S . -B $(BENCH_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DFOLIUM_BUILD_TESTS=OFF -DFOLIUM_BUILD_BENCH=ON

bench: deps $(BENCH_DIR)/build.ninja
	$(call build_tree,$(BENCH_DIR))
	@for b in $(BENCH_DIR)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true

# The project's own C++ files; the Dear ImGui backends under loom/ui/src/backends are
# copies of upstream code and keep upstream's layout.
SOURCES = git ls-files '*.cpp' '*.hpp' '*.h' ':!:loom/ui/src/backends/*'

format:
	$(SOURCES) | xargs clang-format -i

# clang-tidy with the checks in .clang-tidy, over the compile commands of the test build
# (clang-tidy 14 knows C++23 as c++2b).
lint: $(TEST_DIR)/build.ninja
	$(call build_tree,$(TEST_DIR))
	$(SOURCES) | grep '\.cpp$$' | xargs -P $(JOBS) -n 8 clang-tidy -p $(TEST_DIR) --quiet --extra-arg=-std=c++2b

clean:
	rm -rf build
