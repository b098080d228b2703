// The slope project's form: what the stored setting fills, what confirming stores, the
// numbers the measurement reads and the refusals of the form.
#include "app/ConfigManager.h"
#include "SettingsSandbox.h"
#include "imaging/slope/SlopeProject.h"

#include <gtest/gtest.h>

namespace {
// A form that passes slopeFormRefusal as it stands, so each test changes only the fields it is
// about.
SlopeProjectForm typedForm()
{
    SlopeProjectForm form;
    form.sampleName = "A";
    form.wavelength = "280";
    form.startAbsorbance = "0.1";
    form.endAbsorbance = "1";
    form.pointCount = "30";
    form.integrationMs = "100";
    form.averageCount = "3";
    form.flashCount = "2";
    return form;
}
}

TEST(SlopeProject, DefaultSettingOpensAnEmptyForm)
{
    SettingsSandbox sandbox("slopeproject");
    SlopeProjectForm form;
    // False means the setting filled nothing in: the form keeps its empty fields, and those read
    // as 0 in the project below.
    EXPECT_FALSE(slopeFormFromSetting(ConfigManager::getInstance()->getConcentrationParam(), &form));
    EXPECT_TRUE(form.sampleName.isEmpty());
    EXPECT_TRUE(form.pointCount.isEmpty());
    const SlopeProject project = slopeProjectFromForm(form);
    EXPECT_EQ(project.wavelength, 0.0);
    EXPECT_EQ(project.pointCount, 0);
}

TEST(SlopeProject, ConfirmedFormIsStoredAndReadBack)
{
    SettingsSandbox sandbox("slopeproject2");
    ConfigManager::getInstance()->setConcentrationParam(slopeSettingFromForm(typedForm()));
    // Five fields are stored, in this order and as typed. Integration time, averages and flashes
    // are not among them, so they do not come back with the setting.
    EXPECT_EQ(ConfigManager::getInstance()->getConcentrationParam(), QString("A,280,0.1,1,30"));

    // Without this step the text could come back from the instance it was just given to, and the
    // test would not show that it was stored.
    ConfigManager::resetInstance();
    SlopeProjectForm next;
    ASSERT_TRUE(slopeFormFromSetting(ConfigManager::getInstance()->getConcentrationParam(), &next));
    EXPECT_EQ(next.sampleName, QString("A"));
    EXPECT_EQ(next.wavelength, QString("280"));
    EXPECT_EQ(next.startAbsorbance, QString("0.1"));
    EXPECT_EQ(next.endAbsorbance, QString("1"));
    EXPECT_EQ(next.pointCount, QString("30"));
    // The path length is not part of the setting; the caller passes it as the second argument.
    const SlopeProject project = slopeProjectFromForm(next, 5);
    EXPECT_EQ(project.sampleName, QString("A"));
    EXPECT_DOUBLE_EQ(project.wavelength, 280);
    EXPECT_DOUBLE_EQ(project.startAbsorbance, 0.1);
    EXPECT_DOUBLE_EQ(project.endAbsorbance, 1);
    EXPECT_EQ(project.pointCount, 30);
    EXPECT_DOUBLE_EQ(project.pathLength, 5);
}

// The full-width comma is a different character from the separator, so the stored text still
// splits into five parts. As a number "280，300" cannot be read and gives 0, yet the form is not
// refused for it.
TEST(SlopeProject, TwoWavelengthsReadAsZeroAndAreStoredAsTyped)
{
    SlopeProjectForm form = typedForm();
    form.wavelength = QString::fromUtf8("280，300");
    EXPECT_EQ(slopeProjectFromForm(form).wavelength, 0.0);
    EXPECT_EQ(slopeSettingFromForm(form), QString::fromUtf8("A,280，300,0.1,1,30"));
    EXPECT_TRUE(slopeFormRefusal(form).isEmpty());
}

TEST(SlopeProject, IntegrationTimeIsGivenInMilliseconds)
{
    EXPECT_EQ(slopeFormIntegrationUs(typedForm()), 100000);
}

TEST(SlopeProject, RefusedForms)
{
    const QString refusal = QString::fromUtf8("输入无效！请检查您的输入。");
    // Accepted are 1 to 1000 points, a time above 0 and at least one average; empty text or
    // letters are refused like a number out of range.
    const struct { const char *points, *time, *average; bool refused; } cases[] = {
        { "30", "100", "3", false }, { "1", "1", "1", false }, { "1000", "100", "3", false },
        { "0", "100", "3", true },   { "1001", "100", "3", true }, { "", "100", "3", true },
        { "x", "100", "3", true },   { "30", "0", "3", true },     { "30", "-5", "3", true },
        { "30", "", "3", true },     { "30", "100", "0", true },   { "30", "100", "a", true } };
    for (const auto &c : cases) {
        SlopeProjectForm form = typedForm();
        form.pointCount = c.points;
        form.integrationMs = c.time;
        form.averageCount = c.average;
        EXPECT_EQ(slopeFormRefusal(form), c.refused ? refusal : QString()) << c.points << c.time << c.average;
    }
}

TEST(SlopeProject, SettingWithMorePartsUsesTheFirstFive)
{
    SlopeProjectForm form;
    ASSERT_TRUE(slopeFormFromSetting("B,300,0.2,0.8,40,extra", &form));
    EXPECT_EQ(form.pointCount, QString("40"));
    // Four parts are too few. The form still holds what the call before it filled in, which shows
    // that a refused setting changes nothing.
    EXPECT_FALSE(slopeFormFromSetting("sample,263,10,10", &form));
    EXPECT_EQ(form.sampleName, QString("B"));
}
