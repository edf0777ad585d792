# Thin wrapper over CMake. Each target installs what is missing first.
JOBS ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz harness runs, and which run (all when empty): make fuzz FUZZ_SECONDS=600
FUZZ_SECONDS ?= 60
FUZZ_HARNESSES ?=

PREFIX ?= /usr/local

.PHONY: deps build run test bench fuzz install clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBREVANT_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target brevant

run: build
	bash scripts/run-examples.sh $(BUILD)/brevant

test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBREVANT_SANITIZE=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

# Installs the program, its manual page and the bash completion under $(PREFIX), below $(DESTDIR) if set.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

bench: deps
	bash scripts/install-deps.sh bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBREVANT_TESTS=OFF -DBREVANT_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	bash bench/run.sh $(BUILD)

fuzz: deps
	bash scripts/install-deps.sh fuzz
	bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_HARNESSES)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD)
