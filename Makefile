# Entry points for newcomers and CI. Each target installs the Debian packages it needs first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# The image libraries and, for the tests, files written by other programs: ImageMagick's convert
# and libtiff's tiffcp.
IMAGE_DEPS := libpng-dev libtiff-dev libopenexr-dev
DEPS := cmake make g++ pkg-config libopencv-dev libgtest-dev libbenchmark-dev $(IMAGE_DEPS) \
	imagemagick libtiff-tools

.PHONY: deps configure build test bench demo

deps:
	@scripts/install-deps $(DEPS)

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The benchmarks: the engine and the plug-in (through the embedded host) against OpenCV's distance
# transform, the command's image reading and writing against OpenCV's codecs, the solvane command
# against gegl as whole processes, and the command's own render times (one frame per process, a
# sequence's later frames) against OpenCV's transform. Repetitions of the benchmarks are
# interleaved; every ratio comes from one run.
BENCH_DEPS := gegl time
BENCH_REPETITIONS ?= 9
BENCH_FLAGS = --benchmark_repetitions=$(BENCH_REPETITIONS) --benchmark_enable_random_interleaving=true

bench: build
	@scripts/install-deps $(BENCH_DEPS)
	$(BUILD)/bench/solvane_bench $(BENCH_FLAGS)
	$(BUILD)/bench/solvane_bench_host $(BENCH_FLAGS)
	$(BUILD)/bench/solvane_bench_codecs $(BENCH_FLAGS)
	bench/cli_vs_gegl $(BUILD)
	bench/cli_frames $(BUILD) $(BENCH_REPETITIONS)

# The demo gallery: example inputs rendered through the solvane command into docs/gallery/.
demo: configure
	cmake --build $(BUILD) -j$(JOBS) --target solvane solvane_gallery
	scripts/render-gallery $(BUILD)

# Windows x64: Solvane.aex, the embedded host and the tests, cross-built with mingw-w64 into
# $(WINBUILD) (OpenCV and GoogleTest from Debian's sources, built once) and run under Wine.
WINBUILD ?= build-windows
WINDOWS_DEPS := cmake make dpkg-dev googletest g++-mingw-w64-x86-64-posix libz-mingw-w64-dev \
	wine wine64 python3-pefile

.PHONY: windows windows-test

windows:
	@scripts/install-deps $(WINDOWS_DEPS)
	JOBS=$(JOBS) scripts/windows-build $(WINBUILD)

windows-test: windows
	JOBS=$(JOBS) scripts/windows-test $(WINBUILD)

# Sanitizer builds, each in a build directory of its own (Debug at -O1, no benchmarks):
# test-asan runs every test under AddressSanitizer and UndefinedBehaviorSanitizer, test-tsan the
# tests that render on several threads under ThreadSanitizer. Any report fails the target.
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
SANITIZER_DEPS := cmake make g++ pkg-config libopencv-dev libgtest-dev libasan8 libubsan1 libtsan2 \
	$(IMAGE_DEPS) imagemagick libtiff-tools

.PHONY: test-asan test-tsan test-large

test-asan:
	@scripts/install-deps $(SANITIZER_DEPS)
	JOBS=$(JOBS) scripts/sanitizer-test address $(ASAN_BUILD)

test-tsan:
	@scripts/install-deps $(SANITIZER_DEPS)
	JOBS=$(JOBS) scripts/sanitizer-test thread $(TSAN_BUILD)

# Fuzzing with libFuzzer (clang, AddressSanitizer, UBSan) in $(FUZZ_BUILD): each fuzzer replays
# the crash inputs kept in fuzz/regressions/, then runs for FUZZ_SECONDS seconds from the seeds
# in fuzz/corpus/. A crash, a sanitizer report or a broken property fails the target.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_DEPS := cmake make pkg-config clang-14 libclang-rt-14-dev libopencv-dev $(IMAGE_DEPS)

.PHONY: fuzz

fuzz:
	@scripts/install-deps $(FUZZ_DEPS)
	JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz $(FUZZ_BUILD)

# A real float frame of more than 2^31 bytes per image (16384 x 8193) through the module, at full
# and half resolution; needs about 8 GB of memory, so it is not part of CI.
test-large: configure
	cmake --build $(BUILD) -j$(JOBS) --target large_frame_tests
	$(BUILD)/tests/hardening/large_frame_tests
