/*
 * Tests a widget that loads its picture from a file path. Setting a non-empty path puts the widget
 * in a static queue, and the next frame works through that queue, decoding PNG and JPEG files and
 * moving each widget to Done or Faild, while missing files and remote addresses stay in Async. A
 * decoded texture belongs to its widget and is destroyed with it or when the path changes. The
 * tests therefore set paths, run frames, then look at the state, the texture, the queue and the
 * log.
 */
#include "ui/HttpTexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "engine/GameObject.h"
#include "support/ImageBytes.h"

namespace {

using engine::GameObject;
using quillon::HttpTexture;
using State = quillon::HttpTexture::State;

class HttpTextureTest : public uitest::WidgetTest {
protected:
    HttpTexture* Make(const char* name) {
        auto* w = GameObject::Create(name, panel->gameObject())->AddComponent<HttpTexture>();
        w->SetDimensions(30, 20);
        return w;
    }
    // Writes under the test's own root and returns the full path, ready to hand to set_HttpUri.
    std::string File(const std::string& name, const testsupport::Bytes& bytes) {
        const auto path = root / "pictures" / name;
        contenttest::WriteFile(path, bytes);
        return path.string();
    }
    std::string Png() {
        // Three RGBA pixels of four bytes each, used for both rows. Colour type 6 with 8 bits per
        // channel is what gives a PNG four bytes per pixel.
        const testsupport::Bytes row{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
        return File("a.png", testsupport::Png(3, 2, 6, 8, {row, row}));
    }
    std::string Jpeg() {
        return File("b.jpg", testsupport::Jpeg(3, 2, [](int, int) { return engine::Color32{10, 20, 30, 255}; }));
    }
};

TEST_F(HttpTextureTest, QueuedWidgetsDecodeInTheFirstUpdate) {
    HttpTexture* png = Make("png");
    HttpTexture* jpeg = Make("jpeg");
    const std::string pngPath = Png();
    png->set_HttpUri(pngPath);
    // Three calls in all but only two entries in the queue, because repeating a path does not
    // queue the widget again.
    png->set_HttpUri(pngPath);
    jpeg->set_HttpUri(Jpeg());
    EXPECT_EQ(HttpTexture::mCachedQueueList().size(), 2u) << "the same path queues once";
    // Setting the path only queues; no picture exists until a frame has run.
    EXPECT_EQ(png->GetTexture(), nullptr);

    Frames();
    EXPECT_TRUE(HttpTexture::mCachedQueueList().empty());
    for (HttpTexture* w : {png, jpeg}) {
        SCOPED_TRACE(w->gameObject()->name());
        EXPECT_EQ(w->state(), State::Done);
        ASSERT_NE(w->GetTexture(), nullptr);
        EXPECT_EQ(w->GetTexture()->width(), 3);
        EXPECT_EQ(w->GetTexture()->height(), 2);
        EXPECT_EQ(w->mainTexture(), w->GetTexture());
    }
    // Decoding and drawing take separate frames: the picture arrived in the first, and the repaint
    // that shows it needs this one.
    Frames();
    ASSERT_NE(png->drawCall(), nullptr) << "repainted with its picture";
    EXPECT_EQ(png->drawCall()->mainTexture(), png->GetTexture());
}

TEST_F(HttpTextureTest, DecodedTexturesGoWithTheirWidget) {
    HttpTexture* w = Make("w");
    w->set_HttpUri(Png());
    Frames();
    // The Ref turns false when the texture is destroyed and does not keep it alive, so it can
    // witness the old picture's end.
    engine::Ref<engine::Texture2D> first = w->GetTexture();
    ASSERT_TRUE(first);
    // The old texture goes inside this call, before the new file has been decoded, so for a while
    // the widget has no picture.
    w->set_HttpUri(Jpeg());
    EXPECT_FALSE(first) << "a new path destroys the old picture";
    Frames();
    engine::Ref<engine::Texture2D> second = w->GetTexture();
    ASSERT_TRUE(second);
    engine::Object::Destroy(w->gameObject());
    Frames();
    EXPECT_FALSE(second) << "the widget's picture goes with it";
}

TEST_F(HttpTextureTest, PathsThatLoadNothing) {
    log.Clear();
    HttpTexture* empty = Make("empty");
    HttpTexture* missing = Make("missing");
    HttpTexture* remote = Make("remote");
    // An empty path ends in Done with no texture: there is nothing to load, and that is not a
    // failure.
    empty->set_HttpUri("");
    EXPECT_TRUE(HttpTexture::mCachedQueueList().empty()) << "an empty path needs no queue";
    // A file that does not exist is no failure either. The widget stays in Async and, as the final
    // check shows, writes nothing to the log.
    missing->set_HttpUri((root / "nothing.png").string());
    // The scheme is in capitals to show that a remote address is recognised whatever its case.
    remote->set_HttpUri("HTTP://host/a.png");
    EXPECT_TRUE(remote->isHTTP());
    EXPECT_EQ(remote->retryCount(), HttpTexture::kRetryCount);
    Frames(3);
    EXPECT_EQ(empty->state(), State::Done);
    EXPECT_EQ(empty->GetTexture(), nullptr);
    EXPECT_EQ(missing->state(), State::Async) << "waits for its file";
    EXPECT_EQ(remote->state(), State::Async) << "nothing fetches remote images";
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

// Files that are not pictures end the widget in Faild with one line, and the queue goes on.
TEST_F(HttpTextureTest, UnreadableFilesFailAloneAndRetryQueuesAgain) {
    HttpTexture* folder = Make("folder");
    HttpTexture* text = Make("text");
    HttpTexture* big = Make("big");
    HttpTexture* wide = Make("wide");
    HttpTexture* good = Make("good");
    const std::string folderPath = (root / "folder.png").string();
    // A directory whose name ends like a picture: the path exists, so it cannot be treated as
    // missing, yet it cannot be read as a file.
    std::filesystem::create_directories(folderPath);
    const std::string textPath = File("note.png", testsupport::Bytes{'h', 'e', 'l', 'l', 'o'});
    // Sparse: only its size counts.
    const std::string bigPath = File("big.png", {});
    // One byte over the limit, the smallest size that must be refused for being too big.
    std::filesystem::resize_file(bigPath, HttpTexture::kMaxFileSize + 1);
    // Declares 8193 pixels across but carries no rows.
    const std::string widePath = File("wide.png", testsupport::Png(8193, 1, 6, 8, {}));
    folder->set_HttpUri(folderPath);
    text->set_HttpUri(textPath);
    big->set_HttpUri(bigPath);
    wide->set_HttpUri(widePath);
    // Queued behind the four bad files, so its success proves that a failure does not end the pass
    // through the queue.
    good->set_HttpUri(Png());
    Frames();
    for (HttpTexture* w : {folder, text, big, wide}) {
        SCOPED_TRACE(w->HttpUri());
        EXPECT_EQ(w->state(), State::Faild);
        EXPECT_EQ(w->GetTexture(), nullptr);
        EXPECT_EQ(log.Count(w->HttpUri()), 1) << log.Dump();
    }
    EXPECT_EQ(good->state(), State::Done) << "the next widget still loads";
    // Failed widgets must not be tried again by themselves; more frames leave the count at one
    // line for each of the four.
    Frames(2);
    EXPECT_EQ(log.Count("HttpTexture:"), 4) << "once each, not every frame";

    // The file is replaced with a valid picture before Retry, so the second attempt can succeed.
    // The good widget is already Done, so its own Retry adds nothing to the queue.
    contenttest::WriteFile(textPath, testsupport::Png(1, 1, 6, 8, {{1, 2, 3, 4}}));
    text->Retry();
    good->Retry();
    EXPECT_EQ(HttpTexture::mCachedQueueList().size(), 1u) << "only a failed widget retries";
    Frames();
    EXPECT_EQ(text->state(), State::Done);
}

// The line of a refused picture gives the decoder's reason, one kind of fault each.
TEST_F(HttpTextureTest, RefusedPicturesLogTheDecodersReason) {
    const testsupport::Bytes row{255, 0, 0, 255};
    const testsupport::Bytes png = testsupport::Png(1, 1, 6, 8, {row});
    testsupport::Bytes badChecksum = png;
    // A PNG ends with a 12-byte IEND chunk (length, type and checksum, four bytes each), so the
    // byte 13 from the end is the last one before it.
    badChecksum[badChecksum.size() - 13] ^= 0xFF;  // the last byte of the IDAT checksum
    testsupport::JpegSetup cmyk;
    cmyk.space = JCS_CMYK;
    // Cutting 20 bytes takes the 12 of IEND, the 4 of the IDAT checksum and the last 4 of the
    // image data, so that file ends in the middle of a chunk.
    const struct {
        const char* file;
        testsupport::Bytes bytes;
        const char* reason;
    } cases[] = {
        {"cut.png", testsupport::Bytes(png.begin(), png.end() - 20), "PNG data cut off"},
        {"checksum.png", badChecksum, "IDAT: CRC error"},
        {"cmyk.jpg", testsupport::Jpeg(8, 8, [](int, int) { return engine::Color32{1, 2, 3, 4}; }, cmyk),
         "JPEG in CMYK or YCCK colour"},
    };
    // Filled in the order of the cases, so one index pairs a widget with its expected reason
    // below.
    std::vector<HttpTexture*> widgets;
    for (const auto& c : cases) {
        widgets.push_back(Make(c.file));
        widgets.back()->set_HttpUri(File(c.file, c.bytes));
    }
    log.Clear();
    Frames();
    for (size_t i = 0; i < widgets.size(); ++i) {
        EXPECT_EQ(widgets[i]->state(), State::Faild) << cases[i].file;
        // Matches the prefix, path and reason as one piece, so a reason logged for the wrong file
        // would not count.
        EXPECT_EQ(log.Count("HttpTexture: cannot show " + widgets[i]->HttpUri() + ": " + cases[i].reason), 1)
            << log.Dump();
    }
}

TEST_F(HttpTextureTest, DestroyedWidgetsAreSkipped) {
    HttpTexture* gone = Make("gone");
    HttpTexture* leaving = Make("leaving");
    HttpTexture* staying = Make("staying");
    const std::string path = Png();
    for (HttpTexture* w : {gone, leaving, staying}) w->set_HttpUri(path);
    // Gone before the queue is worked through, while the widget below is only marked and still
    // exists when the frame begins. Neither may hold up the third, which shares their path.
    engine::Object::DestroyImmediate(gone->gameObject());
    engine::Object::Destroy(leaving->gameObject());
    Frames();
    EXPECT_EQ(staying->state(), State::Done);
    // Entries of destroyed widgets leave the queue too, so it does not keep pointers to them.
    EXPECT_TRUE(HttpTexture::mCachedQueueList().empty());
}

}  // namespace
