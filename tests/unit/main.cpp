// Unit tests run headless on SDL's dummy drivers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

static std::string scratch;

static void RemoveScratch() { std::system(("rm -rf '" + scratch + "'").c_str()); }

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Whatever the tests and gtest write goes into one folder of the run,
    // in TMPDIR (ctest's is in the build tree) or /tmp, removed at exit. A
    // death test's child starts again with TMPDIR at its parent's folder,
    // and leaves it to the parent.
    if (!getenv("LUMPEKO_TEST_SCRATCH")) {
        const char* tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumpeko-XXXXXX";
        if (!mkdtemp(&tmpl[0])) {
            perror(tmpl.c_str());
            return 1;
        }
        scratch = tmpl;
        setenv("LUMPEKO_TEST_SCRATCH", scratch.c_str(), 1);
        setenv("TMPDIR", scratch.c_str(), 1);
        atexit(RemoveScratch);
    }
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests fork; a clean re-exec keeps SDL's state out of the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
