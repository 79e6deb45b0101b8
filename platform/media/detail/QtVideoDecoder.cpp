/*
 * Plays a movie file through QMediaPlayer and turns the frames its video sink reports into
 * UIImages for the frame handler, on the main queue. The end handler is fed by two player signals,
 * status and error, which share one flag so that it is called at most once per decoder. open()
 * answers null, before any player is made, when the media backend is not installed.
 */
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include "platform/foundation/Dispatch.h"
#include "platform/media/detail/MediaBackend.h"
#include "platform/media/detail/VideoDecoder.h"
#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIImage.h"

namespace zv::detail {

namespace {

// Qt Multimedia on the main thread (the desktop host's Qt event loop runs
// there); frames are handed on as pictures of one point a pixel.
class QtVideoDecoder : public VideoDecoder {
 public:
  QtVideoDecoder(const std::string& path, FrameHandler frame, EndHandler end) {
    sink_.reset(new QVideoSink);
    player_.reset(new QMediaPlayer);
    player_->setVideoSink(sink_.get());
    // Shared by the two player handlers below: a file that cannot be played may raise both an
    // error and InvalidMedia, and only the first of them is passed on. The flag is not cleared
    // again, so a movie replayed after its end reports no second end.
    auto ended = std::make_shared<bool>(false);
    QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, [frame](const QVideoFrame& f) {
      QImage image = f.toImage();
      if (image.isNull() || !frame) return;
      auto picture = UIImage::imageWithCGImage(makeImage(std::move(image), 1), 1);
      dispatch_async(dispatch_get_main_queue(), [frame, picture] { frame(picture); });
    });
    QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, [end, ended](QMediaPlayer::MediaStatus s) {
      if (*ended || !end) return;
      if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia) {
        *ended = true;
        const bool failed = s == QMediaPlayer::InvalidMedia;
        dispatch_async(dispatch_get_main_queue(), [end, failed] { end(failed); });
      }
    });
    QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, [end, ended](QMediaPlayer::Error, const QString&) {
      if (*ended || !end) return;
      *ended = true;
      dispatch_async(dispatch_get_main_queue(), [end] { end(true); });
    });
    // Comes after the connections, so that a status or an error raised while the source is being
    // set is not missed.
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  }
  ~QtVideoDecoder() override {
    player_->stop();
    QObject::disconnect(sink_.get(), nullptr, nullptr, nullptr);
    QObject::disconnect(player_.get(), nullptr, nullptr, nullptr);
  }

  void play() override { player_->play(); }
  void pause() override { player_->pause(); }
  void stop() override { player_->stop(); }
  // Qt counts in milliseconds: 2500 becomes 2.5.
  double position() const override { return static_cast<double>(player_->position()) / 1000.0; }

 private:
  std::unique_ptr<QVideoSink> sink_;
  // Declared after the sink, so it is destroyed first and does not outlive the sink it draws to.
  std::unique_ptr<QMediaPlayer> player_;
};

}  // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::open(const std::string& path, FrameHandler frame, EndHandler end) {
  if (!chooseMediaBackend()) return nullptr;
  return std::make_unique<QtVideoDecoder>(path, std::move(frame), std::move(end));
}

bool VideoDecoder::isBuiltIn() { return true; }

}  // namespace zv::detail
