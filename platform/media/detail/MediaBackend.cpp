#include "platform/media/detail/MediaBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>

namespace zv::detail {

bool chooseMediaBackend() {
  static const bool available = [] {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    const QString name = qEnvironmentVariable("QT_MEDIA_BACKEND");
    // Qt finds a backend among the "multimedia" plugins of its library
    // paths, by the name its file carries ("libffmpegmediaplugin.so").
    for (const QString& path : QCoreApplication::libraryPaths()) {
      if (!QDir(path + "/multimedia").entryList({"*" + name + "*"}, QDir::Files).isEmpty()) return true;
    }
    std::fprintf(stderr, "media: no \"%s\" backend of Qt Multimedia is installed: no cameras, no movies\n",
                 name.toLocal8Bit().constData());
    return false;
  }();
  return available;
}

}  // namespace zv::detail
