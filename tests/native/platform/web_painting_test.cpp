/*
 * Tests two decisions in turn: whether GL runs in software, judged from a device directory and an
 * optional override, and which painting path follows from that answer and a second optional
 * setting. The fixture supplies a temporary directory, so the result does not depend on the
 * machine's own devices.
 */
#include "platform/linux/web_painting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tavlo::platform {
namespace {

class WebPainting : public ::testing::Test {
protected:
    void SetUp() override {
        dri = std::filesystem::temp_directory_path() /
              ("tavlo-dri-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dri);
    }
    void TearDown() override { std::filesystem::remove_all(dri); }
    // Creates an ordinary one-byte file, so detection has to work without opening a real device.
    void add(const char* name) { std::ofstream(dri / name).put('\0'); }
    std::filesystem::path dri;
};

// The directory fills up as the test runs, so the order counts. With a render node present, "1"
// still forces software, while "0" and an empty value do not.
TEST_F(WebPainting, GlIsSoftwareWithoutAGpuRenderNodeOrWhenAskedFor) {
    EXPECT_TRUE(gl_is_software(dri / "missing", std::nullopt));
    add("card0");  // a display controller alone renders nothing
    EXPECT_TRUE(gl_is_software(dri, std::nullopt));
    add("renderD128");
    EXPECT_FALSE(gl_is_software(dri, std::nullopt));
    EXPECT_TRUE(gl_is_software(dri, "1"));
    EXPECT_FALSE(gl_is_software(dri, "0"));
    EXPECT_FALSE(gl_is_software(dri, ""));
}

TEST(PaintingFor, CpuWhereGlIsSoftwareUnlessTheUserTurnedSkiasCpuPathOff) {
    EXPECT_EQ(painting_for(true, std::nullopt), Painting::Cpu);
    EXPECT_EQ(painting_for(true, "1"), Painting::Cpu);
    EXPECT_EQ(painting_for(true, "0"), Painting::Gpu);
    EXPECT_EQ(painting_for(false, std::nullopt), Painting::Gpu);
    EXPECT_EQ(painting_for(false, "1"), Painting::Gpu);  // a GPU still composites
}

}  // namespace
}  // namespace tavlo::platform
