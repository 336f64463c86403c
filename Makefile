# Entry points for newcomers and CI. Each target installs the Debian packages it needs first.
# Flags and build folders are the presets' (CMakePresets.json): release builds into build/,
# asan, tsan and fuzz into build-asan/, build-tsan/, build-fuzz/, windows into build-windows/.
# CMAKE_FLAGS adds cache settings to a configure step, e.g. CMAKE_FLAGS=-DSOLVANE_WERROR=ON.
# JOBS (default: the number of cores) is how many compilers and tests run at once, in every
# build and test run below: CMake and CTest read it from their own variables.
BUILD = $(shell cmake -DPRESET=release -P scripts/preset-dir.cmake)
JOBS ?= $(shell nproc)
export CMAKE_BUILD_PARALLEL_LEVEL = $(JOBS)
export CTEST_PARALLEL_LEVEL = $(JOBS)
CMAKE_FLAGS ?=

# The image libraries and, for the tests, files written by other programs: ImageMagick's convert
# and libtiff's tiffcp; man-db (with groff) and bash-completion read the manual page and the
# completion as users' machines do.
IMAGE_DEPS := libpng-dev libtiff-dev libopenexr-dev
# The GEGL operation (gegl/) and its tests: Debian's gegl command runs it, oiiotool writes the
# float and half OpenEXR inputs (Debian 12's ImageMagick writes OpenEXR only with its -extra
# coders, and then in half floats through OpenEXR's RGBA interface).
GEGL_DEPS := libgegl-dev gegl openimageio-tools
DEPS := cmake make g++ pkg-config libopencv-dev libgtest-dev libbenchmark-dev $(IMAGE_DEPS) \
	imagemagick libtiff-tools man-db bash-completion $(GEGL_DEPS)

.DEFAULT_GOAL := build
.PHONY: deps configure build test bench demo install format-check

deps:
	@scripts/install-deps $(DEPS)

configure: deps
	cmake --preset release $(CMAKE_FLAGS)

build: configure
	cmake --build --preset release

test: build
	ctest --preset release

# The command and the module into PREFIX/bin and PREFIX/lib/solvane, the GEGL operation into
# GEGL's module folder below PREFIX (GEGL's own with PREFIX=/usr).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Every tracked C++ file as the repository's .clang-format lays it out; CI runs it.
format-check:
	@scripts/install-deps clang-format
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

# The benchmarks: the engine and the plug-in (through the embedded host) against OpenCV's distance
# transform, previews at 1/2 to 1/16 against the full-resolution render, the command's image
# reading and writing against OpenCV's codecs, the solvane command against gegl as whole
# processes, the command's own render times (one frame per process, a sequence's later frames)
# against OpenCV's transform, the same times and its peak memory with each blur against the
# render without one, and a 100-frame HD sequence at --jobs 1 and 2. Repetitions of the
# benchmarks are interleaved; every ratio comes from one run. The previews' benchmark also
# renders with the module BENCH_BASELINE names (another build's lib/solvane/Solvane.so), when
# set, for a before and after from the same run.
BENCH_DEPS := gegl time
BENCH_REPETITIONS ?= 9
BENCH_FLAGS = --benchmark_repetitions=$(BENCH_REPETITIONS) --benchmark_enable_random_interleaving=true
BENCH_BASELINE ?=

bench: build
	@scripts/install-deps $(BENCH_DEPS)
	$(BUILD)/bench/solvane_bench $(BENCH_FLAGS)
	$(BUILD)/bench/solvane_bench_host $(BENCH_FLAGS)
	$(BUILD)/bench/solvane_bench_preview $(BENCH_FLAGS) $(if $(BENCH_BASELINE),--baseline_module=$(BENCH_BASELINE))
	$(BUILD)/bench/solvane_bench_codecs $(BENCH_FLAGS)
	bench/cli_vs_gegl $(BUILD)
	bench/cli_frames $(BUILD) $(BENCH_REPETITIONS)
	bench/cli_blurs $(BUILD) $(BENCH_REPETITIONS)
	bench/sequence_jobs $(BUILD)

# The demo gallery: example inputs rendered through the solvane command into docs/gallery/.
demo: configure
	cmake --build --preset release --target solvane solvane_gallery
	scripts/render-gallery $(BUILD)

# Windows x64: Solvane.aex, solvane.exe, the embedded host and the tests, cross-built with
# mingw-w64 into build-windows/ (OpenCV, libpng, libtiff, Imath, OpenEXR and GoogleTest from
# Debian's sources, built once) and run under Wine. The tests compare solvane.exe's outputs with
# the Linux command's, which windows-test builds first (in build/, with ImageMagick for inputs).
WINDOWS_DEPS := cmake make dpkg-dev googletest g++-mingw-w64-x86-64-posix libz-mingw-w64-dev \
	wine wine64 python3-pefile

.PHONY: windows windows-test

windows:
	@scripts/install-deps $(WINDOWS_DEPS)
	JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/windows-build

windows-test: windows configure
	cmake --build --preset release --target solvane cli_parity_tool
	scripts/windows-test

# Release packages, made by cpack from the release build and the Windows build, all left in
# build-packages/: solvane_<version>_amd64.deb (the command and the module under /usr),
# solvane-gegl_<version>_amd64.deb (the GEGL operation in GEGL's module folder),
# Solvane-<version>-win64.zip (the Windows binaries, README.txt and licence texts) and
# Solvane-<version>-setup.exe (the same files as an installer, made with NSIS).
# package-test runs lintian on the .debs, installs them on this machine with apt-get, runs the
# installed command, its manual page and its completion and the installed operation through
# gegl, purges the packages and checks that nothing is left, then checks the zip's contents and
# runs the installer and its uninstaller under Wine.
PACKAGE_DEPS := dpkg-dev unzip imagemagick lintian man-db bash-completion nsis gegl

.PHONY: package package-test

package: configure windows
	@scripts/install-deps $(PACKAGE_DEPS)
	cmake --build --preset release --target solvane Solvane solvane_gegl solvane_docs \
		solvane_debian_docs
	scripts/package

package-test: package
	scripts/package-test

# Sanitizer builds, each in a build directory of its own (Debug at -O1, no benchmarks):
# test-asan runs every test under AddressSanitizer and UndefinedBehaviorSanitizer, test-tsan the
# tests that render on several threads under ThreadSanitizer. Any report fails the target.
SANITIZER_DEPS := cmake make g++ pkg-config libopencv-dev libgtest-dev libasan8 libubsan1 libtsan2 \
	$(IMAGE_DEPS) imagemagick libtiff-tools man-db bash-completion

.PHONY: test-asan test-tsan test-large

test-asan:
	@scripts/install-deps $(SANITIZER_DEPS)
	CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/sanitizer-test asan

test-tsan:
	@scripts/install-deps $(SANITIZER_DEPS)
	CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/sanitizer-test tsan

# Fuzzing with libFuzzer (clang, AddressSanitizer, UBSan) in build-fuzz/: each fuzzer replays
# the crash inputs kept in fuzz/regressions/, then runs for FUZZ_SECONDS seconds from the seeds
# in fuzz/corpus/. A crash, a sanitizer report or a broken property fails the target.
FUZZ_SECONDS ?= 60
FUZZ_DEPS := cmake make pkg-config clang-14 libclang-rt-14-dev libopencv-dev $(IMAGE_DEPS)
# A campaign for a developer's machine: an hour per fuzzer, one after the other. What it finds
# that reaches new code joins fuzz/corpus/, to be committed with any crash input and its fix.
FUZZ_LONG_SECONDS ?= 3600

.PHONY: fuzz fuzz-long

fuzz:
	@scripts/install-deps $(FUZZ_DEPS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/fuzz

fuzz-long:
	@scripts/install-deps $(FUZZ_DEPS)
	FUZZ_SECONDS=$(FUZZ_LONG_SECONDS) FUZZ_MERGE=1 CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/fuzz

# The farm recipes of examples/ run as users run them (tests/farm/farm_test.sh, as root): a
# Slurm job array on a one-node cluster that scripts/local-slurm starts on this machine and
# stops again, pass or fail, and GNU parallel chunks. The packages' own services are not
# started: the test runs its daemons with a configuration and key of its own.
FARM_DEPS := slurm-wlm munge parallel imagemagick

.PHONY: farm-test

farm-test: configure
	@scripts/install-deps --no-start $(FARM_DEPS)
	cmake --build --preset release --target solvane
	tests/farm/farm_test.sh $(BUILD)

# A real float frame of more than 2^31 bytes per image (16384 x 8193) through the module, at full
# and half resolution, and PNGs at the readers' limits (16384 x 16384, a 1 MB ICC profile) that
# ImageMagick draws; needs about 8 GB of memory, so it is not part of CI.
test-large: configure
	cmake --build --preset release --target large_frame_tests large_image_read_tests
	$(BUILD)/tests/hardening/large_frame_tests
	$(BUILD)/tests/imageio/large_image_read_tests
