# The mixture matrix of a feature database, built apart from the analysis service for its
# oracles: one column per substance (in id order), its features' intensities laid over their
# shift ranges (n samples from the start, range / n apart) and interpolated onto x inside
# [start, end); zero elsewhere.
import sqlite3

import numpy as np


def feature_matrix(database, x):
    db = sqlite3.connect(database)
    names, cols = [], []
    for sid, name in db.execute('SELECT id, name FROM substance ORDER BY id').fetchall():
        col = np.zeros(x.size)
        for start, end, blob in db.execute('SELECT f.featureStart, f.featureEnd, f.featureData FROM feature f '
                                           'JOIN featureCombination c ON c.featureId = f.id WHERE c.substanceId = ?',
                                           (sid,)):
            data = np.frombuffer(blob, dtype='>f8')
            axis = start + np.arange(data.size) * (end - start) / data.size
            m = (x >= start) & (x < end)
            col[m] += np.interp(x[m], axis, data)
        names.append(name)
        cols.append(col)
    db.close()
    return names, np.column_stack(cols)
