// The demo survey's press price list against the demo survey's press titles.
#include "datakit/media/press.h"
#include "demo_survey/demo_survey.h"
#include "parameters/media_par_helpers.h"
#include "parameters/prices.h"
#include "group_demo_fixture.h"

#include <gtest/gtest.h>

namespace {

class DemoPricesTest : public TGroupDemoSurvey {};

} // namespace

// Loads every demo price row into a local price table first, then checks each title day by day, so
// the result does not depend on the order of the rows.
TEST_F(DemoPricesTest, EveryPublicationDayOfEveryTitleHasOneDefaultPrice)
{
    TMURPrices prices(Survey);
    for (const TDemoPressPrice& price : DemoPressPrices()) {
        TMUZPressTitle* title = FindSurveyPressTitle(Survey, price.TitleID);
        ASSERT_NE(title, nullptr) << price.TitleID;
        // A price on a day the title does not appear would never be used.
        if (price.Days != 0) {
            // The bits left after masking are priced days outside the title's weekdays: days
            // 0100000 against weekdays 0011111 leave bit 5 and fail.
            EXPECT_EQ(price.Days & ~PressTitleWeekdays(title), 0) << price.TitleID << " " << price.Name;
        }
        // Several rows can name one title, so its list is created on the first row and extended by
        // later ones.
        TMURPriceList* list = prices.FindPriceList(title);
        if (!list)
            list = prices.AddPriceList(title);
        list->AddNew(std::make_unique<TMURPrice>(price.Name, price.Days, price.Price, true));
    }
    const TMURPressTitleList titles = CollectSurveyPressTitles(Survey);
    ASSERT_FALSE(titles.empty());
    for (TMUZPressTitle* title : titles) {
        const TQORDaySet publication = PressTitleWeekdays(title);
        const TMURPriceList* list = prices.FindPriceList(title);
        ASSERT_NE(list, nullptr) << title->GetID();
        for (int day = 0; day < QORDayCount; ++day) {
            // A title with weekday bits is checked on those days only; one with none is checked
            // once, as day 0.
            if (publication != 0 ? !(publication & (1u << day)) : day > 0)
                continue;
            SCOPED_TRACE(testing::Message() << title->GetID() << " day " << day);
            int defaults = 0;
            for (int i = 0; i < list->Count(); ++i) {
                const TMURPrice& price = *list->GetPrice(i);
                // Adds 1 for a default price that covers the day; a day mask of 0 covers every
                // day.
                defaults += price.Default && (price.Days == 0 || (price.Days & (1u << day)));
            }
            EXPECT_EQ(defaults, 1);
            const TMURPrice* found = prices.FindDefaultPrice(title, day);
            ASSERT_NE(found, nullptr);
            EXPECT_GT(found->GetPrice(), 0);
        }
    }
}
