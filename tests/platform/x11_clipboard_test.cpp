// The desktop's clipboard on a private Xvfb display, read and written by
// xclip as another program would: our picture arrives as image/png (in
// increments when large) with the same pixels, our text as UTF-8 and as
// Latin-1 STRING, the TARGETS list names both; text another program owns,
// small or sent in increments, reaches us; and the program's own
// SetClipboardData(CF_BITMAP) goes all the way through the SDL backend.
// Skipped when Xvfb or xclip is missing.
#include "platform/clipboard.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/png_reader.h"
#include "platform/png_writer.h"
#include "platform/sdl_backend.h"
#include "platform/x11_clipboard.h"
#include "support/temp_folder.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;

namespace {

bool have_xclip() { return std::system("command -v xclip > /dev/null 2>&1") == 0; }

// Runs a command and returns what it printed, or nothing when it failed.
std::optional<std::string> output_of(const std::string& command)
{
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int status = pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

// Whether the condition holds within half a minute, looked at every tenth of a second.
template <class Condition>
bool eventually(Condition condition)
{
    for (int tick = 0; tick < 300; ++tick) {
        if (condition())
            return true;
        usleep(100000);
    }
    return condition();
}

// A picture whose every pixel differs from its neighbours, so that a PNG of
// it stays large and any slip shows.
PixelBuffer noise(int width, int height)
{
    PixelBuffer p(width, height, PixelFormat::Rgb32);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            p.set(x, y, (state >> 8) & 0xFFFFFF);
        }
    return p;
}

// How many pixels of the decoded PNG differ from the picture (all of them when the sizes differ).
long differences(const std::string& png, const PixelBuffer& expected)
{
    const auto decoded =
        DecodePng(std::span<const BYTE>(reinterpret_cast<const BYTE*>(png.data()), png.size()));
    if (!decoded || decoded->width != expected.width() || decoded->height != expected.height())
        return static_cast<long>(expected.width()) * expected.height();
    long n = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            n += (decoded->argb[static_cast<std::size_t>(y) * expected.width() + x] & 0xFFFFFF) !=
                 expected.at(x, y);
    return n;
}

class X11ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!have_xclip())
            GTEST_SKIP() << "xclip is not installed";
        std::string error;
        if (!xvfb_.start(&error))
            GTEST_SKIP() << "no X display: " << error;
        clipboard_ = X11Clipboard::Open(xvfb_.name().c_str(), &error);
        ASSERT_TRUE(clipboard_) << error;
    }
    void TearDown() override
    {
        clipboard_.reset();
        xvfb_.stop();
    }
    XvfbDisplay xvfb_;
    std::unique_ptr<X11Clipboard> clipboard_;
};

TEST_F(X11ClipboardTest, OtherProgramsTakeOurPictureAndTextInEachFormat)
{
    const PixelBuffer picture = noise(400, 300);
    const auto png = encode_png(picture);
    ASSERT_TRUE(png);
    ASSERT_GT(png->size(), 4 * X11Clipboard::kIncrementBytes) << "large enough to go in increments";
    const std::string text = "caf\xC3\xA9 \xE2\x82\xAC 1";
    clipboard_->offer(ClipboardOffer{text, png});
    ASSERT_TRUE(eventually([&] { return clipboard_->owns(); }));

    const auto got_png = output_of("xclip -selection clipboard -t image/png -o");
    ASSERT_TRUE(got_png);
    EXPECT_EQ(got_png->size(), png->size());
    EXPECT_EQ(differences(*got_png, picture), 0);

    struct Case {
        const char* target;
        std::string expected;
    } cases[] = {
        {"UTF8_STRING", text},
        {"text/plain;charset=utf-8", text},
        {"STRING", "caf\xE9 ? 1"}, // Latin-1 has no euro sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(output_of(std::string("xclip -selection clipboard -t '") + c.target + "' -o"), c.expected);
    }
    const auto targets = output_of("xclip -selection clipboard -t TARGETS -o");
    ASSERT_TRUE(targets);
    for (const char* name : {"TARGETS", "UTF8_STRING", "STRING", "image/png"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(targets->find(name), std::string::npos) << *targets;
    }
    EXPECT_FALSE(output_of("xclip -selection clipboard -t image/gif -o")) << "a format we do not offer";
    EXPECT_EQ(clipboard_->text(), text) << "our own text, while we own it";
}

TEST_F(X11ClipboardTest, TextAnotherProgramOwnsReachesUsSmallOrInIncrements)
{
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"small", "from elsewhere \xC3\xA0 la carte"},
        {"in increments", std::string(3 * 1024 * 1024, 'x') + "end"},
    };
    const TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // We hold the clipboard first, so that losing it tells us xclip has it:
        // no read goes out while nobody, or an xclip on its way out, owns it.
        clipboard_->offer(ClipboardOffer{std::string("ours"), std::nullopt});
        ASSERT_TRUE(eventually([&] { return clipboard_->owns(); }));
        const std::string path = folder.write("clip.txt", c.text).string();
        // xclip takes the clipboard and serves every request until someone
        // takes it back, which ends it; a busy machine may be slow to start it.
        ASSERT_EQ(std::system(("xclip -selection clipboard -i '" + path + "' &").c_str()), 0);
        ASSERT_TRUE(eventually([&] { return !clipboard_->owns(); })) << "xclip never took the clipboard";
        std::optional<std::string> got;
        for (int attempt = 0; attempt < 3 && got != c.text; ++attempt)
            got = clipboard_->text(20000);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->size(), c.text.size());
        EXPECT_TRUE(*got == c.text);
        EXPECT_FALSE(clipboard_->owns());
    }
    clipboard_->offer(ClipboardOffer{std::string("ours"), std::nullopt}); // ends the last xclip
}

TEST_F(X11ClipboardTest, ProgramsBitmapOnTheClipboardReachesOtherProgramsAsPng)
{
    setenv("SDL_VIDEODRIVER", "x11", 1);
    clipboard_.reset(); // the backend makes its own
    StartHeadless();
    std::string error;
    auto backend = SdlBackend::Create(&error);
    if (!backend) {
        unsetenv("SDL_VIDEODRIVER");
        GTEST_SKIP() << "SDL cannot open the Xvfb display: " << error;
    }
    InstallBackend(std::move(backend));

    // A picture drawn through GDI: a blue square on white with a red line.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(64, 48, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 64, 48, WHITENESS);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    const RECT square{10, 10, 30, 30};
    FillRect(dc, &square, blue);
    DeleteObject(blue);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, red);
    MoveToEx(dc, 0, 40, nullptr);
    LineTo(dc, 64, 40);
    SelectObject(dc, old_pen);
    DeleteObject(red);
    SelectObject(dc, old);
    DeleteDC(dc);
    PixelBuffer expected(64, 48, PixelFormat::Rgb32);
    {
        HDC reader = CreateCompatibleDC(nullptr);
        HGDIOBJ o = SelectObject(reader, bitmap);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const COLORREF c = GetPixel(reader, x, y);
                expected.set(x, y, (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
            }
        SelectObject(reader, o);
        DeleteDC(reader);
    }

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
    CloseClipboard();
    const auto png = output_of("xclip -selection clipboard -t image/png -o");
    StartHeadless(); // closes the SDL backend, and its clipboard, before the server goes
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_TRUE(png);
    EXPECT_EQ(differences(*png, expected), 0);
    EXPECT_EQ(expected.at(20, 20), 0x0000FFu) << "the picture is not blank";
}

} // namespace
