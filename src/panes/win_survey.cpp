/*
 * Adds to the base survey a decoded picture and the table that ties parameter classes to the panes
 * that edit them. LoadPicture turns stream bytes into a picture and keeps it in the survey, since
 * the survey info takes it over only in AfterOpen, after the base class has done its part.
 * Picture() looks in both places, so callers need not know which stage has been reached.
 */
#include "panes/win_survey.h"

#include "datakit/survey_info.h"
#include "deflang/streams.h"
#include "panes/last_layouts.h"
#include "parameters/base_par.h"
#include "parameters/opt_criteria.h"
#include "parameters/press_pars.h"
#include "parameters/prices.h"
#include "parameters/question_par.h"
#include "parameters/radio_pars.h"
#include "parameters/stats_par.h"
#include "parameters/target_groups.h"
#include "parameters/tv_pars.h"
#include "parameters/user_def.h"
#include "parameters/waves_par.h"

#include <QBuffer>
#include <QImageReader>

std::unique_ptr<TQORObject> TMURSurveyPicture::CreateCopy() const
{
    auto copy = std::make_unique<TMURSurveyPicture>();
    copy->Image = Image;
    copy->Format = Format;
    return copy;
}

// Tries the three formats in turn and returns the first full decode, or null when none succeeds.
// An animated GIF yields its first frame.
std::unique_ptr<TMURSurveyPicture> MURDecodeSurveyPicture(const QByteArray& bytes)
{
    // Qt gives the limit in megabytes, and 0 means no limit. The 64-bit type matters here and in
    // the size test below, where a 30000 by 30000 image needs 3,600,000,000 bytes, more than an
    // int holds.
    const qint64 limit = static_cast<qint64>(QImageReader::allocationLimit()) * 1024 * 1024;
    for (const char* format : {"bmp", "gif", "jpeg"}) {
        // Each attempt gets a fresh buffer, as a failed reader may have moved the position. It is
        // declared before the reader so that it is destroyed after it.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        // With detection off, the bytes go only to the decoder of the named format, never to
        // another installed image plugin.
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
        if (!reader.canRead())
            continue;
        const QSize size = reader.size();
        // Counts 4 bytes a pixel before anything is decoded. With a limit of 256, 8192 by 8192 is
        // exactly 268,435,456 bytes and passes, while one more column is skipped. An unknown size
        // goes on to the read.
        if (limit > 0 && size.isValid() && static_cast<qint64>(size.width()) * size.height() * 4 > limit)
            continue;
        QImage image;
        if (!reader.read(&image) || image.isNull())
            continue;
        auto picture = std::make_unique<TMURSurveyPicture>();
        picture->Image = std::move(image);
        picture->Format = format;
        return picture;
    }
    return nullptr;
}

TMURWinSurvey::TMURWinSurvey(std::string fileName) : TMURSurvey(std::move(fileName), 0) {}

TMURWinSurvey::~TMURWinSurvey() { MURForgetLastLayoutNodes(); }

bool TMURWinSurvey::LoadPicture(TQORStream& stream, std::int32_t length)
{
    // Dropping the earlier picture first means that a failed load leaves none, rather than an
    // outdated one.
    Picture_.reset();
    if (length <= 0)
        return false;
    TDynByteArr bytes = stream.ReadBytes(static_cast<std::size_t>(length));
    Picture_ = MURDecodeSurveyPicture(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<qsizetype>(bytes.size())));
    return Picture_ != nullptr;
}

bool TMURWinSurvey::AfterOpen()
{
    const bool result = TMURSurvey::AfterOpen();
    // Happens whatever the base call returned. Without an info object the picture stays here,
    // where Picture() still finds it.
    if (Picture_ && Info())
        Info()->SetPicture(std::move(Picture_));
    return result;
}

// The caller gets a borrowed pointer, null when there is no picture or the info holds one of
// another type.
TMURSurveyPicture* TMURWinSurvey::Picture() const
{
    if (Picture_)
        return Picture_.get();
    return Info() ? dynamic_cast<TMURSurveyPicture*>(Info()->Picture()) : nullptr;
}

// Panes are given by class name, so the compiler cannot notice a misspelt or renamed one. Several
// classes may share a pane, as TMURParGroups and TMURUserDef do.
void TMURWinSurvey::RegisterPanes()
{
    const struct {
        const TMURRWObjectClass& Class;
        const char* Simple;
        const char* Complex;
    } rows[] = {
        {TMURParGroups::MetaClass(), "TMURParPaneGroups_Pane", "TMURParPaneGroups_Pane"},
        {TMURParDefBase::MetaClass(), "TMURParPaneBaseForm", ""},
        {TMURParDefQuestions::MetaClass(), "TMURParPaneQuestionsPane", ""},
        {TMURParInsertsPress::MetaClass(), "TMURParPaneInserts_Pane", ""},
        {TMURParPressInds::MetaClass(), "TMURParPanePressInds_Pane", ""},
        {TMURParPressTitles::MetaClass(), "TMURParPanePressTitlesPane", "TMURParPanePressTitlesPane"},
        {TMURParPrices::MetaClass(), "TMURParPanePrices_Pane", ""},
        {TMURParDefOpt::MetaClass(), "TMURParPaneMPOptPresetPane", ""},
        {TMURParRadioDays::MetaClass(), "TMURParPaneRadioDaysPane", "TMURParPaneRadioDaysPane"},
        {TMURParRadioInds::MetaClass(), "TMURParPaneRadioIndsPane", ""},
        {TMURParRadioPlaces::MetaClass(), "TMURParPaneRadioPlaces_Pane", "TMURParPaneRadioPlaces_Pane"},
        {TMURParRadioQs::MetaClass(), "TMURParPaneRadioQsPane", "TMURParPaneRadioQsPane"},
        {TMURParRadioSources::MetaClass(), "TMURParPaneRadioSources_Pane", "TMURParPaneRadioSources_Pane"},
        {TMURParRadioStations::MetaClass(), "TMURParPaneRadioStationsPane", "TMURParPaneRadioStationsPane"},
        {TMURParTVDays::MetaClass(), "TMURParPaneTVDaysPane", "TMURParPaneTVDaysPane"},
        {TMURParTVInds::MetaClass(), "TMURParPaneTVIndsPane", ""},
        {TMURParTVQs::MetaClass(), "TMURParPaneTVQsPane", "TMURParPaneTVQsPane"},
        {TMURParTVStations::MetaClass(), "TMURParPaneTVStationsPane", "TMURParPaneTVStationsPane"},
        {TMURParStats::MetaClass(), "TMURParPanelStatsSimple_Frame", ""},
        {TMURParWaves::MetaClass(), "TMURParPaneWaves_Pane", "TMURParPaneWaves_Pane"},
        {TMURUserDef::MetaClass(), "TMURParPaneGroups_Pane", "TMURParPaneGroups_Pane"},
        // The global price lists, edited as a whole from the prices parameter's pane.
        {TMURPrices::MetaClass(), "TMURParPaneGlobalPrices_Pane", ""},
    };
    for (const auto& row : rows)
        RegisterPane(row.Class, row.Simple, row.Complex);
}
