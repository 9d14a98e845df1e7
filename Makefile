# Convenience front end over CMake.  `make`, `make install`, `make package`
# and `make demo` need only CMake and a C++ compiler; `make test` and
# `make sanitize` first install what the tests need (tools/install-deps.sh).
BUILD ?= build
SANITIZE_BUILD ?= build-asan
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Extra CMake options, for example -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON.
CMAKE_ARGS ?=
# Where `make install` keeps the list of what it installed.
MANIFEST = $(DESTDIR)$(PREFIX)/share/nmgate/install_manifest.txt

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_ARGS)

.PHONY: all deps test demo install uninstall package clean sanitize

all:
	$(CONFIGURE) -DNMGATE_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: deps
	$(CONFIGURE) -DNMGATE_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNMGATE_SANITIZE=ON >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

demo: all
	sh example/demo.sh $(BUILD)

deps:
	@sh tools/install-deps.sh

install: all
	cmake --install $(BUILD)

# The Debian package build/nmgate_<version>_<arch>.deb.
package: all
	cd $(BUILD) && cpack -G DEB

# Works from the manifest beside the installed files, so also after
# `make clean`; the build tree's own list is the fallback.
uninstall:
	@if [ -f "$(MANIFEST)" ]; then cmake -DMANIFEST="$(MANIFEST)" -P dist/uninstall.cmake; \
	elif [ -f $(BUILD)/install_manifest.txt ]; then cmake -DMANIFEST=$(BUILD)/install_manifest.txt -P dist/uninstall.cmake; \
	else echo "nothing installed under $(DESTDIR)$(PREFIX)"; fi

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
