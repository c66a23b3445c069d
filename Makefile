# One-command set-up on a fresh Debian 12 machine.
#   make test   install what is missing, build, run every test (plain and sanitized)
#   make play   run the game
#   make bench  run the benchmarks

BUILD    ?= build
ASAN     ?= build-asan
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake g++ make pkg-config libsqlite3-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev

.PHONY: deps configure build test test-plain test-asan play bench clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	    echo "installing:$$missing"; \
	    if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	    $$SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -q --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(JOBS)

test-plain: build
	ctest --test-dir $(BUILD) -j$(JOBS) --output-on-failure

test-asan: deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DTIVORRA_SANITIZE=ON -DTIVORRA_BENCH=OFF
	cmake --build $(ASAN) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(ASAN) -j$(JOBS) --output-on-failure

test: test-plain test-asan

play: build
	@echo "No window yet: running the game headless from start-up for 10 seconds of game time."
	$(BUILD)/tools/tivorra-sim --ticks 600 --memory

bench: build
	$(BUILD)/bench/engine_bench

clean:
	rm -rf $(BUILD) $(ASAN)
