#pragma once
// The survey the windows open: the application survey that decodes the survey picture and
// registers the panes of the parameter classes.
#include "framework/objects.h"
#include "parameters/app_survey.h"

#include <QByteArray>
#include <QImage>

#include <memory>
#include <string>

// The decoded survey picture and the format it was read in ("bmp", "gif" or "jpeg").
class TMURSurveyPicture : public TQORObject {
public:
    std::unique_ptr<TQORObject> CreateCopy() const override;

    QImage Image;
    QByteArray Format;
};

// The picture in the bytes: tried as a bitmap, a GIF and a JPEG picture in that order, each
// reader told its format (no guessing from the content) and refusing an image larger than the
// image readers' allocation limit; null when none reads it.
std::unique_ptr<TMURSurveyPicture> MURDecodeSurveyPicture(const QByteArray& bytes);

class TMURWinSurvey : public TMURSurvey {
public:
    // Every remembered pane layout forgets the survey's objects it refers to.
    ~TMURWinSurvey() override;

    // Decodes the length bytes at the stream's position and nothing beyond them; a block no
    // reader accepts leaves the survey without a picture, silently.
    bool LoadPicture(TQORStream& stream, std::int32_t length) override;
    // The set-up of the application survey; then the picture read with the header goes to the
    // survey information.
    bool AfterOpen() override;
    // The panes of the 21 parameter classes, each with its complex-form pane (none: empty),
    // and the pane of the global price lists.
    void RegisterPanes() override;

    // The survey picture; null when the file has none or none could be read.
    TMURSurveyPicture* Picture() const;

protected:
    // Opened in the windows' context (0).
    explicit TMURWinSurvey(std::string fileName);
    friend class TMUBSurvey;

private:
    // The picture read with the header, before the survey information exists.
    std::unique_ptr<TMURSurveyPicture> Picture_;
};
