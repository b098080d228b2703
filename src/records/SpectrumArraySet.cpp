/*
 * Lets code walk the arrays by member pointer: set.*members()[i] is array i + 1 in the header's
 * numbering.
 */
#include "records/SpectrumArraySet.h"

const std::array<QVector<double> SpectrumArraySet::*, SpectrumArraySet::memberCount> &SpectrumArraySet::members()
{
    // All entries have one type, so a swapped pair would still compile and pass arrays under the
    // wrong meaning.
    static const std::array<QVector<double> SpectrumArraySet::*, memberCount> order = {
        &SpectrumArraySet::wavenumbers,          &SpectrumArraySet::processedWavenumbers,
        &SpectrumArraySet::wavelengths,          &SpectrumArraySet::ramanShifts,
        &SpectrumArraySet::darkSpectra,          &SpectrumArraySet::rawSpectra,
        &SpectrumArraySet::darkSubtractedSpectra, &SpectrumArraySet::processedWavelengths,
        &SpectrumArraySet::processedRamanShifts, &SpectrumArraySet::resampledDarkSpectra,
        &SpectrumArraySet::resampledSpectra,     &SpectrumArraySet::processedSpectra};
    return order;
}
