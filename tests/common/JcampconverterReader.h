#pragma once

#include <QString>
#include <QtGlobal>

// The public JCAMP-DX reader jcampconverter (npm, installed by scripts/test/install.sh) as the
// export tests run it under node.
namespace JcampconverterReader {

// Prints, as JSON, the YUNITS and the points of every spectrum jcampconverter finds; node runs it
// with the module file and the path as its arguments.
inline const char *quantityScript()
{
    return R"JS(
const [moduleFile, path] = process.argv.slice(1);
const { pathToFileURL } = await import('node:url');
const { readFileSync } = await import('node:fs');
const { convert } = await import(pathToFileURL(moduleFile).href);
const result = convert(readFileSync(path, 'latin1'));
const out = [];
for (const entry of result.flatten)
  for (const s of entry.spectra)
    out.push({ yunits: s.yUnits, x: Array.from(s.data.x), y: Array.from(s.data.y) });
console.log(JSON.stringify(out));
)JS";
}

// The module file under the npm folder the build names (TARVEX_NPM_DIR in the environment first).
inline QString moduleFile(const QString &builtNpmFolder)
{
    const QString given = qEnvironmentVariable("TARVEX_NPM_DIR");
    return (given.isEmpty() ? builtNpmFolder : given) + "/node_modules/jcampconverter/dist/jcampconverter.js";
}

} // namespace JcampconverterReader
