# The two commands of the README: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: all deps deps-test program build run test test-asan bench install clean

all: build

deps:
	@sh scripts/deps.sh run

deps-test:
	@sh scripts/deps.sh test

# The program alone: what `make run` needs, without the tests and benchmarks. Warnings do not
# stop it in a new tree; one that `make test` made keeps its setting, so nothing is rebuilt.
program: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TESTS=OFF -DQUILLON_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS)

# Everything: the program, the tests and the benchmarks, with warnings as errors.
build: deps-test
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TESTS=ON -DQUILLON_BENCH=ON -DQUILLON_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

run: program
	./$(BUILD)/quillon $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Configured on every run, as the test build is, so that a tree made before an option was added
# gets it too.
test-asan: deps-test
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=ON -DQUILLON_BENCH=OFF -DQUILLON_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Installs under $(PREFIX) (and below $(DESTDIR) when given, for packaging).
install: program
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

bench: build
	for b in $(BUILD)/bench/*_bench; do $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
