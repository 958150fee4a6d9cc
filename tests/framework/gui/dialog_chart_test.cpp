/*
 * Drives the chart dialog through its own controls, mostly by mouse, and checks what it hands
 * back: a chart, the series direction and the title. The choice in the main gallery decides which
 * samples fill the sub-gallery, and the 3D box, the labels box and the language must reach samples
 * already built as well as those built later. Small helpers find a gallery by object name, read
 * its samples and aim the clicks. Tests that set no language expect English texts.
 */
#include "framework/gui/dialog_chart.h"

#include "framework/gui/chart_gallery.h"
#include "support/lang_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

// The title given here is what the dialog proposes in its title edit, and TitleNumber() is taken
// from the end of it.
std::unique_ptr<TQORDialogChartForm> NewDialog(const std::string& title = "Chart 3")
{
    return CreateForm<TQORDialogChartForm>(nullptr, title);
}

// The lookup goes by object name, so the name set in the form and the one used here must agree.
// The reference lasts only as long as the form.
TQORChartGalleryPanel& Gallery(QWidget& form, const char* name)
{
    auto* g = form.findChild<TQORChartGalleryPanel*>(name);
    EXPECT_NE(g, nullptr) << name;
    return *g;
}

std::vector<double> Values(const TQORChartSeries& s)
{
    std::vector<double> v;
    for (const auto& p : s.Points)
        v.push_back(p.Value);
    return v;
}

// Takes the first title line of each chart, or an empty string where there is none. The result
// keeps one entry per chart, so comparing it also checks their number.
std::vector<std::string> Titles(const TQORChartGalleryPanel& g)
{
    std::vector<std::string> t;
    for (int i = 0; i < g.ChartCount(); ++i)
        t.push_back(g.Chart(i).Title.Text.empty() ? "" : g.Chart(i).Title.Text.front());
    return t;
}

// Clicks the gallery item, as a user choosing a style.
void ClickItem(TQORChartGalleryPanel& g, int row)
{
    // visualRect is given in viewport coordinates, so the click has to go to the viewport and not
    // to the panel.
    const QRect r = g.visualRect(g.model()->index(row, 0));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, r.center());
}

// A user's double click: the first press and release, then the double click.
void DoubleClickItem(TQORChartGalleryPanel& g, int row)
{
    const QRect r = g.visualRect(g.model()->index(row, 0));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, r.center());
}

// Clicks the box on its indicator (a click beside the caption does not count).
void ClickBox(QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    // The current style decides where the indicator lies, so its place is asked for instead of
    // assumed. initFrom supplies the box's size and state for that.
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

// The sample values: series with an even index hold Row0, those with an odd index Row1.
const std::vector<double> Row0{40, 60, 100, 80, 30}, Row1{15, 30, 75, 60, 45};

} // namespace

TEST(DialogChartTest, ControlsCarryTheirTextsInBothLanguages)
{
    struct TCase {
        const char* Language;
        const char* Caption;
        std::map<std::string, QString> Texts;
        QStringList SeriesIn;
        QString Page;
    };
    // The ampersands mark the keyboard shortcuts. text() returns them unchanged, so they belong to
    // the expected strings.
    const TCase cases[] = {
        {"enu",
         "Define chart",
         {{"ChartTitleLabel", "Chart &title:"},
          {"SeriesInLabel", "&Series in"},
          {"Chart3DCheckBox", "&3D"},
          {"ChartLabelsCheckBox", "&Labels"},
          {"ChartGalleryLabel", "&Main styles"},
          {"ChartSubGalleryLabel", "Su&b-styles"}},
         {"rows", "columns"},
         "Chart gallery"},
        {"plk",
         "Definiuj wykres",
         {{"ChartTitleLabel", QString::fromUtf8("&Tytuł wykresu:")},
          {"SeriesInLabel", "&Serie w"},
          {"Chart3DCheckBox", "&3D"},
          {"ChartLabelsCheckBox", "&Etykiety"},
          {"ChartGalleryLabel", QString::fromUtf8("Style &główne")},
          {"ChartSubGalleryLabel", "Style &podrzędne"}},
         {"wierszach", "kolumnach"},
         QString::fromUtf8("Galeria wykresów")},
    };
    for (const TCase& c : cases) {
        // Set before the form is built, so the form takes its first texts in this language. Being
        // declared first, it also outlives the form in each round.
        ScopedLanguage language(c.Language);
        auto form = NewDialog();
        EXPECT_EQ(form->windowTitle(), c.Caption);
        for (const auto& [name, text] : c.Texts) {
            QWidget* w = form->findChild<QWidget*>(QString::fromStdString(name));
            ASSERT_NE(w, nullptr) << name;
            // QLabel and the buttons share no base class with text(), hence the two casts.
            // Whatever is not a label is treated as a button, so Texts may name only these two
            // sorts of widget.
            const QString shown = qobject_cast<QLabel*>(w) ? static_cast<QLabel*>(w)->text()
                                                            : static_cast<QAbstractButton*>(w)->text();
            EXPECT_EQ(shown, text) << name;
        }
        auto* combo = form->findChild<QComboBox*>("SeriesInComboBox");
        ASSERT_NE(combo, nullptr);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, c.SeriesIn);
        auto* pages = form->findChild<QTabWidget*>("ChartPageControl");
        ASSERT_NE(pages, nullptr);
        // The page is found through its sheet widget, so the test does not depend on the order of
        // the tabs.
        EXPECT_EQ(pages->tabText(pages->indexOf(form->findChild<QWidget*>("ChartGalleryTabSheet"))),
                  c.Page);
        EXPECT_EQ(form->findChild<QLineEdit*>("ChartTitleEdit")->text(), "Chart 3");
    }
}

TEST(DialogChartTest, MainGalleryHoldsTheSixKindsWithSampleValuesAndNoLabels)
{
    auto form = NewDialog();
    auto& main = Gallery(*form, "ChartGalleryPanel");
    // This is the order of the gallery's rows. The other tests rely on it when they choose a style
    // by number, such as 2 for lines or 5 for pies.
    const char* kinds[] = {"TBarSeries", "THorizBarSeries", "TLineSeries", "TAreaSeries", "TPointSeries", "TPieSeries"};
    ASSERT_EQ(main.ChartCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const TQORChart& chart = main.Chart(i);
        ASSERT_FALSE(chart.Series.empty()) << kinds[i];
        EXPECT_FALSE(main.item(i)->icon().isNull()) << kinds[i];
        EXPECT_FALSE(main.item(i)->text().isEmpty()) << kinds[i];
        for (std::size_t n = 0; n < chart.Series.size(); ++n) {
            const TQORChartSeries& s = *chart.Series[n];
            EXPECT_STREQ(s.ClassName(), kinds[i]);
            // The first series has index 0 and so Row0, the second index 1 and Row1.
            EXPECT_EQ(Values(s), n % 2 ? Row1 : Row0) << kinds[i] << " series " << n;
            EXPECT_FALSE(s.Marks.Visible);
            // The marks are hidden but already set to show values, so making them visible is
            // enough to label a sample.
            EXPECT_EQ(s.Marks.Style, TQORMarksStyle::Value);
            // Vertical and horizontal bars share this base. For the other kinds the cast gives
            // null and the check is skipped.
            if (auto* bar = dynamic_cast<const TQORBarSeriesBase*>(&s)) {
                EXPECT_EQ(bar->MultiBar, TQORMultiBar::Side);
            }
        }
    }
    // The first main style is chosen from the start, so OK always hands out a chart.
    EXPECT_EQ(main.SelectedIndex(), 0);
    auto chosen = form->SelectedChart();
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->Series.front()->ClassName(), "TBarSeries");
}

TEST(DialogChartTest, EachMainStyleOffersItsSubStyles)
{
    using TCheck = std::function<void(const TQORChartGalleryPanel&)>;
    auto barModes = [](const TQORChartGalleryPanel& sub) {
        // Listed in the order of the sub-styles: simple bars stand side by side, then come
        // stacked, stacked to 100% and, for the Z-axis grouping, None.
        const TQORMultiBar modes[] = {TQORMultiBar::Side, TQORMultiBar::Stacked, TQORMultiBar::Stacked100,
                                      TQORMultiBar::None};
        for (int i = 0; i < 4; ++i) {
            // A failed ASSERT leaves only this lambda, not the test, so the loop over the kinds
            // goes on.
            ASSERT_EQ(sub.Chart(i).Series.size(), 2u);
            for (const auto& s : sub.Chart(i).Series)
                EXPECT_EQ(dynamic_cast<const TQORBarSeriesBase&>(*s).MultiBar, modes[i]) << i;
        }
    };
    struct TCase {
        int Main;
        const char* Kind;
        std::vector<std::string> Titles;
        TCheck Check;
    };
    const TCase cases[] = {
        {0, "TBarSeries", {"Simple", "Cumulated", "Cumulated 100%", "Grouped (Z-axis)"}, barModes},
        {1, "THorizBarSeries", {"Simple", "Cumulated", "Cumulated 100%", "Grouped (Z-axis)"}, barModes},
        {2, "TLineSeries", {"Simple", "Pointers"},
         [](const TQORChartGalleryPanel& sub) {
             const auto& plain = static_cast<const TLineSeries&>(*sub.Chart(0).Series[0]);
             EXPECT_FALSE(plain.Pointer.Visible);
             const auto& series = sub.Chart(1).Series;
             ASSERT_EQ(series.size(), 2u);
             const auto& first = static_cast<const TLineSeries&>(*series[0]);
             const auto& second = static_cast<const TLineSeries&>(*series[1]);
             EXPECT_TRUE(first.Pointer.Visible);
             EXPECT_TRUE(second.Pointer.Visible);
             // The two lines carry different pointer shapes, a rectangle and a triangle.
             EXPECT_EQ(first.Pointer.Style, TQORPointerStyle::Rectangle);
             EXPECT_EQ(second.Pointer.Style, TQORPointerStyle::Triangle);
         }},
        {3, "TAreaSeries", {"Simple", "Cumulated", "Cumulated 100%"},
         [](const TQORChartGalleryPanel& sub) {
             // Here None belongs to the simple style, whereas for bars it belongs to the grouped
             // one.
             const TQORMultiArea modes[] = {TQORMultiArea::None, TQORMultiArea::Stacked, TQORMultiArea::Stacked100};
             for (int i = 0; i < 3; ++i)
                 for (const auto& s : sub.Chart(i).Series)
                     EXPECT_EQ(static_cast<const TAreaSeries&>(*s).MultiArea, modes[i]) << i;
         }},
        {4, "TPointSeries", {"Simple", "2D mapping"},
         [](const TQORChartGalleryPanel& sub) {
             EXPECT_EQ(sub.Chart(0).Series.size(), 2u);
             const auto& series = sub.Chart(1).Series;
             // The mapping sample has one series where the simple one has two. It tells its points
             // apart by colour and label instead.
             ASSERT_EQ(series.size(), 1u);
             const TQORChartSeries& s = *series[0];
             EXPECT_TRUE(s.ColorEachPoint);
             EXPECT_EQ(s.Marks.Style, TQORMarksStyle::Label);
             EXPECT_EQ(Values(s), Row0);
             std::set<TColor> colors;
             for (std::size_t i = 0; i < s.Points.size(); ++i) {
                 EXPECT_EQ(s.Points[i].Label, "Response " + std::to_string(i + 1));
                 colors.insert(s.PointColor(i));
             }
             // A set drops duplicates, so equal sizes mean that the five points have five
             // different colours.
             EXPECT_EQ(colors.size(), s.Points.size());
         }},
        {5, "TPieSeries", {"Simple", "Exploded"},
         [](const TQORChartGalleryPanel& sub) {
             // The two pies differ in how far the biggest slice is pulled out: 0 leaves it in
             // place.
             EXPECT_EQ(static_cast<const TPieSeries&>(*sub.Chart(0).Series[0]).ExplodeBiggest, 0);
             EXPECT_EQ(static_cast<const TPieSeries&>(*sub.Chart(1).Series[0]).ExplodeBiggest, 25);
         }},
    };
    auto form = NewDialog();
    // The items are clicked by position, so the form has to be shown and laid out first.
    form->show();
    auto& main = Gallery(*form, "ChartGalleryPanel");
    auto& sub = Gallery(*form, "ChartSubGalleryPanel");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        ClickItem(main, c.Main);
        ASSERT_EQ(main.SelectedIndex(), c.Main);
        // An ASSERT, because it also fixes the number of samples: the indexes used in the loop
        // below and in the checks stay in range only if it holds.
        ASSERT_EQ(Titles(sub), c.Titles);
        for (int i = 0; i < sub.ChartCount(); ++i) {
            EXPECT_FALSE(sub.item(i)->icon().isNull());
            EXPECT_EQ(sub.item(i)->text().toStdString(), c.Titles[static_cast<std::size_t>(i)]);
            for (const auto& s : sub.Chart(i).Series) {
                EXPECT_STREQ(s->ClassName(), c.Kind);
                EXPECT_FALSE(s->Marks.Visible);
            }
        }
        c.Check(sub);
        // Choosing a main style selects the first of its sub-styles, whatever was chosen before.
        EXPECT_EQ(sub.SelectedIndex(), 0);
    }
}

TEST(DialogChartTest, SubStylesAreTitledInPolish)
{
    ScopedLanguage language("plk");
    auto form = NewDialog();
    auto& main = Gallery(*form, "ChartGalleryPanel");
    auto& sub = Gallery(*form, "ChartSubGalleryPanel");
    // Setting the index from code refills the sub-gallery just as a click does, so the form need
    // not be shown.
    main.SetSelectedIndex(0);
    EXPECT_EQ(Titles(sub), (std::vector<std::string>{"Prosty", "Skumulowany", "Skumulowany 100%", "Zgrupowany (oś-Z)"}));
    main.SetSelectedIndex(4);
    // Row 4 is the point style and its chart 1 the 2D mapping. Points[2] is the third point, hence
    // the number 3 in its label.
    EXPECT_EQ(sub.Chart(1).Series[0]->Points[2].Label, "Odpowiedź 3");
    main.SetSelectedIndex(5);
    EXPECT_EQ(Titles(sub), (std::vector<std::string>{"Prosty", "Wysunięty"}));

    // A language switch titles the samples anew and keeps every choice.
    sub.SetSelectedIndex(1);
    auto* combo = form->findChild<QComboBox*>("SeriesInComboBox");
    combo->setCurrentIndex(1);
    // The manager is switched first and the form told afterwards, so that the form reads its texts
    // in the new language.
    GetLangManager().SetLanguage("enu");
    form->LanguageChanged();
    EXPECT_EQ(Titles(sub), (std::vector<std::string>{"Simple", "Exploded"}));
    EXPECT_EQ(main.item(5)->text(), "Pie");
    EXPECT_EQ(main.SelectedIndex(), 5);
    // Choosing a main style would put this back to 0, so the language switch has to retitle the
    // samples without losing the selection.
    EXPECT_EQ(sub.SelectedIndex(), 1);
    EXPECT_EQ(combo->currentIndex(), 1);
    // The entries are in the new language while the current index is still 1.
    EXPECT_EQ(combo->itemText(1), "columns");
}

TEST(DialogChartTest, ThreeDFlipsEverySampleOfBothGalleries)
{
    auto form = NewDialog();
    form->show();
    auto& main = Gallery(*form, "ChartGalleryPanel");
    auto& sub = Gallery(*form, "ChartSubGalleryPanel");
    auto* box = form->findChild<QCheckBox*>("Chart3DCheckBox");
    ASSERT_NE(box, nullptr);
    auto all3D = [&](bool on) {
        for (auto* g : {&main, &sub}) {
            // An empty gallery would pass the loop below without checking anything, so it is ruled
            // out first.
            ASSERT_GT(g->ChartCount(), 0);
            for (int i = 0; i < g->ChartCount(); ++i)
                EXPECT_EQ(g->Chart(i).View3D.View3D, on) << g->objectName().toStdString() << " " << i;
        }
    };
    all3D(box->isChecked());
    // Both values are worked out once, before the first click: the opposite of the starting state,
    // then the starting state again. A box that starts checked gives false, then true.
    for (bool on : {!box->isChecked(), box->isChecked()}) {
        ClickBox(box);
        ASSERT_EQ(box->isChecked(), on);
        all3D(on);
        // Sub-styles built afterwards follow the box too.
        ClickItem(main, on ? 2 : 5);
        // The two rounds click different rows, 5 when off and 2 when on, so the sub-gallery is
        // built anew each time.
        all3D(on);
        // The chart handed out must agree with the box too, not just the samples on show.
        EXPECT_EQ(form->SelectedChart()->View3D.View3D, on);
    }
}

TEST(DialogChartTest, LabelsShowTheMarksOfTheSubStylesOnly)
{
    auto form = NewDialog();
    form->show();
    auto& main = Gallery(*form, "ChartGalleryPanel");
    auto& sub = Gallery(*form, "ChartSubGalleryPanel");
    auto* box = form->findChild<QCheckBox*>("ChartLabelsCheckBox");
    ASSERT_NE(box, nullptr);
    auto marks = [](const TQORChartGalleryPanel& g, bool on) {
        for (int i = 0; i < g.ChartCount(); ++i)
            for (const auto& s : g.Chart(i).Series)
                EXPECT_EQ(s->Marks.Visible, on) << g.objectName().toStdString() << " " << i;
    };
    // Taken before the click for comparison. The sub-gallery is already filled, because the first
    // main style is selected from the start.
    const QImage before = sub.item(0)->icon().pixmap(TQORChartGalleryPanel::ChartIconSize()).toImage();
    ClickBox(box);
    ASSERT_TRUE(box->isChecked());
    marks(sub, true);
    marks(main, false);
    // The icons are drawn again, now with the values.
    EXPECT_NE(sub.item(0)->icon().pixmap(TQORChartGalleryPanel::ChartIconSize()).toImage(), before);
    // A main style chosen now gets its sub-styles labelled.
    ClickItem(main, 3);
    // The samples of the new main style were built while the box was checked, with no further
    // click on it.
    marks(sub, true);
    ClickBox(box);
    marks(sub, false);
    // Set by the program (a dialog restoring earlier choices), the box acts the same.
    box->setChecked(true);
    // The dialog must therefore react to the change of state: setChecked emits toggled() but not
    // clicked().
    marks(sub, true);
}

TEST(DialogChartTest, DoubleClickOnASubStyleClosesWithOkAndHandsItOut)
{
    auto form = NewDialog();
    // -1 is neither Accepted nor Rejected, so the result checked later must have been set by the
    // double click.
    form->setResult(-1);
    form->show();
    auto& main = Gallery(*form, "ChartGalleryPanel");
    auto& sub = Gallery(*form, "ChartSubGalleryPanel");
    ClickItem(main, 1);
    form->findChild<QComboBox*>("SeriesInComboBox")->setCurrentIndex(1);
    // Row 2 is "Cumulated 100%", which is why the bars below are expected to be stacked to 100%.
    DoubleClickItem(sub, 2);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    // Read after the dialog has closed: the form keeps its answers while hidden. 1 stands for the
    // second entry, columns.
    EXPECT_EQ(form->SeriesIn(), 1);
    auto chart = form->SelectedChart();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->Series.size(), 2u);
    for (const auto& s : chart->Series) {
        EXPECT_STREQ(s->ClassName(), "THorizBarSeries");
        EXPECT_EQ(static_cast<const THorizBarSeries&>(*s).MultiBar, TQORMultiBar::Stacked100);
    }
    // A copy: the gallery's sample stays as it was.
    chart->Series.clear();
    EXPECT_EQ(sub.Chart(2).Series.size(), 2u);
}

TEST(DialogChartTest, ClosingEvaluatesTheTitle)
{
    struct TCase {
        std::string Proposed;
        QString Typed;
        bool Changed;
        int Number;
        QString EditAfter;
    };
    // An empty or blank title is replaced by the proposed one and counts as unchanged, but a
    // single blank added at the end is a change. The number comes from the proposed title, so
    // "Sales by region" still gives 3. It must be the last word and consist of digits only: "My
    // chart 12" gives 12, while "Chart x3", "Chart 3x" and "Chart 3 " give 0. So does 99999999999,
    // which does not fit a 32-bit int.
    const TCase cases[] = {
        {"Chart 3", "Chart 3", false, 3, "Chart 3"},
        {"Chart 3", "   ", false, 3, "Chart 3"},
        {"Chart 3", "", false, 3, "Chart 3"},
        {"Chart 3", "Sales by region", true, 3, "Sales by region"},
        {"Chart 3", "Chart 3 ", true, 3, "Chart 3 "},
        {"My chart 12", "My chart 12", false, 12, "My chart 12"},
        {"Chart", "Chart", false, 0, "Chart"},
        {"Chart x3", "Chart x3", false, 0, "Chart x3"},
        {"Chart 3x", "Chart 3x", false, 0, "Chart 3x"},
        {"Chart 3 ", "Chart 3 ", false, 0, "Chart 3 "},
        {"Chart 99999999999", "Chart 99999999999", false, 0, "Chart 99999999999"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Proposed + " / " + c.Typed.toStdString());
        auto form = NewDialog(c.Proposed);
        form->show();
        auto* edit = form->findChild<QLineEdit*>("ChartTitleEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(c.Typed);
        // The title is judged when OK is pressed; setting the text alone is not what is checked
        // here.
        QTest::mouseClick(form->findChild<QPushButton*>("AcceptButton"), Qt::LeftButton);
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(form->TitleChanged(), c.Changed);
        EXPECT_EQ(form->TitleNumber(), c.Number);
        // The edit itself is corrected as well, so a blank title shows the proposed one again.
        EXPECT_EQ(edit->text(), c.EditAfter);
        EXPECT_EQ(form->SeriesIn(), 0);
    }
}

TEST(DialogChartTest, GalleryIconsAreDrawnAtTheScreensPixelRatio)
{
    auto form = NewDialog();
    auto& main = Gallery(*form, "ChartGalleryPanel");
    const QSize logical = TQORChartGalleryPanel::ChartIconSize();
    const qreal ratio = main.devicePixelRatioF();
    const QPixmap pixmap = main.item(0)->icon().pixmap(logical, ratio);
    // With a ratio of 2, a sample 100 pixels wide must come back 200 wide. QIcon does not enlarge
    // its pixmaps, so an icon drawn only at the logical size would come back too small.
    EXPECT_EQ(pixmap.size(), logical * ratio);
    // Not a blank square: the bars are drawn in the series colours.
    const QImage image = pixmap.toImage();
    // A single strongly red pixel, with red above 200 and both green and blue below 60, is enough
    // to show that a bar was drawn. Both loops stop at the first one found.
    bool coloured = false;
    for (int y = 0; y < image.height() && !coloured; ++y)
        for (int x = 0; x < image.width() && !coloured; ++x) {
            const QColor c = image.pixelColor(x, y);
            coloured = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_TRUE(coloured);
}
