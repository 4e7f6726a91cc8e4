# SPDX-License-Identifier: GPL-3.0-or-later
# make run     — install what is missing, build, and start the reader on the sample book
# make test    — install what is missing, build, and run every test
# make install — build and install under PREFIX (/usr/local), below DESTDIR when given
# make package — build the Debian package build/velmo_<version>-1_<arch>.deb
# make bench   — build the benchmark books and run the benchmarks (SIZES="1 10 100" adds the largest book)
# make test SANITIZE=1 — the same under the address, undefined and float-cast-overflow sanitizers, in build-sanitize/
ifeq ($(SANITIZE),1)
BUILD ?= build-sanitize
CMAKE_OPTIONS += -DVELMO_SANITIZE=ON
# A report ends the program with status 86, which no test takes for an answer of velmo-book (0, 1 or 2).
export ASAN_OPTIONS = detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:exitcode=86
export UBSAN_OPTIONS = print_stacktrace=1:halt_on_error=1:exitcode=86
endif
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
PACKAGES = cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libsqlite3-dev \
           mdbtools mdbtools-dev bible-kjv bible-kjv-text poppler-utils fonts-dejavu-core fonts-liberation \
           librsvg2-bin desktop-file-utils appstream groff-base dpkg-dev sqlite3
# Only for `make screenshot`, which takes the README's picture.
SCREENSHOT_PACKAGES = xvfb openbox xdotool imagemagick
# Only for `make bench`: a yardstick of the finds.
BENCH_PACKAGES = ripgrep
SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)
SAMPLE = $(BUILD)/sample
# How many times over the whole KJV the scale benchmark's books hold it.
SIZES ?= 1 10

.PHONY: all deps configure build run test bench install package screenshot clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

# The packages come first, also under make -j: CMake needs them to configure.
$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_OPTIONS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The sample book sits where the reader looks first ($XDG_DATA_HOME/velmo/velmo.mdb),
# under a data folder of the build's own, so a book of the user's is never touched.
$(SAMPLE)/velmo/velmo.mdb: scripts/make-sample-book | build
	scripts/make-sample-book $(BUILD)/bin/velmo-book $(SAMPLE)/velmo/velmo.mdb

run: build $(SAMPLE)/velmo/velmo.mdb
	XDG_DATA_HOME=$(abspath $(SAMPLE)) $(BUILD)/bin/velmo

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@$(MAKE) --no-print-directory deps PACKAGES="$(BENCH_PACKAGES)"
	scripts/run-bench $(BUILD) $(SIZES)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	cd $(BUILD) && cpack -G DEB

screenshot: build
	@$(MAKE) --no-print-directory deps PACKAGES="$(SCREENSHOT_PACKAGES)"
	scripts/make-screenshot $(BUILD) docs/screenshot.png

clean:
	rm -rf $(BUILD)
