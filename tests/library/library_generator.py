"""A generated network library, shared by the fake server and the tests.

Every value is a dyadic fraction (a multiple of 1/8) or a small integer, so it
survives JSON text and IEEE doubles exactly and a test can compare bytes.
"""
import random

SPECTRUM_ID_BASE = 5000
RECORD_ID_BASE = 9000


def _rng(seed, kind, i):
    return random.Random(seed * 1000003 + kind * 10007 + i)


def spectrum_id(i):
    return SPECTRUM_ID_BASE + i


def record_id(i):
    return RECORD_ID_BASE + i


def spectrum_summary(i, seed):
    """Entry i of the spectra list (the reply of /api/getspectralist)."""
    return {"id": spectrum_id(i), "name": "gen-%d-%d" % (seed, i), "cateid": 1 + i % 3,
            "uuid": "uuid-%d-%d" % (seed, i)}


def spectrum_arrays(i, points, seed):
    """The seven arrays of spectrum i, in the server's names."""
    r = _rng(seed, 1, i)
    peaks = sorted(r.sample(range(1, points - 1), 5)) if points > 2 else []
    return {
        "wavelength": [780.0 + k / 8.0 for k in range(points)],
        "intensity": [r.randrange(0, 480000) / 8.0 for _ in range(points)],
        "ramanshift": [100.0 + k / 4.0 for k in range(points)],
        "ramanspec": [r.randrange(-8000, 480000) / 8.0 for _ in range(points)],
        "peakshift": [100.0 + p / 4.0 for p in peaks],
        "peakindex": peaks,
        "peakintensity": [r.randrange(0, 480000) / 8.0 for _ in peaks],
    }


def spectrum_record(i, points, seed):
    """The data of the spectra-sync reply for spectrum i."""
    s = spectrum_summary(i, seed)
    d = {"id": s["id"], "uuid": s["uuid"], "name": s["name"], "cateid": s["cateid"],
         "catename": "cate-%d" % s["cateid"], "incident_wavelength": 785, "model": "gen-model",
         "serialnumber": "SN-%d" % i, "laserpower": 100 + i % 50, "integrationtime": 1000,
         "pixelnumber": points, "ramanlength": points, "purity": 99, "weight": 46.0625,
         "formula": "C2H6O", "createdate": "2024-05-06 07:08:09", "modifydate": "2024-05-06 07:08:09",
         "remark": "generated"}
    d.update(spectrum_arrays(i, points, seed))
    return d


def record_summary(i, seed):
    """Entry i of the detection-record list (/api/getyunsearchlist)."""
    return {"id": record_id(i), "name": "rec-%d-%d" % (seed, i), "result": "res-%d" % i,
            "corrCoef": 90.5, "createDate": "2024-06-07 08:09:10"}


def record_arrays(i, points, seed):
    r = _rng(seed, 2, i)
    return {
        "wavelength": [780.0 + k / 8.0 for k in range(points)],
        "intensity": [r.randrange(0, 480000) / 8.0 for _ in range(points)],
        "ramanshift": [100.0 + k / 4.0 for k in range(points)],
        "ramanspec": [r.randrange(0, 480000) / 8.0 for _ in range(points)],
    }


def search_record(i, points, seed):
    """The data of the search-sync reply for detection record i."""
    s = record_summary(i, seed)
    d = {"id": s["id"], "name": s["name"], "result": s["result"], "createdate": s["createDate"],
         "corrCoef": 90.5, "requiredHqiLevel": 80, "incident_wavelength": 785, "username": "u",
         "integrationtime": 500, "pixelnumber": points, "ramanlength": points, "model": "gen-model",
         "serialnumber": "SN-R%d" % i, "modifydate": "2024-06-07 08:09:10", "laserpower": 120}
    d.update(record_arrays(i, points, seed))
    return d


def entry_number(path, form):
    """The list position (from 1) a sync request asks for, or None."""
    try:
        requested = int(form.get("id", ""))
    except ValueError:
        return None
    if path == "/api/spectrasync":
        return requested - SPECTRUM_ID_BASE + 1
    if path == "/api/yunsearchsync":
        return requested - RECORD_ID_BASE + 1
    return None


def answer(path, form, library):
    """The JSON reply of the generated library for a request, or None when the path is not its own."""
    seed = library.get("seed", 1)
    points = library.get("points", 16)
    spectra = library.get("spectra", 0)
    records = library.get("records", 0)
    if path == "/api/getspectralist":
        return {"resultCode": 1, "data": [spectrum_summary(i, seed) for i in range(spectra)]}
    if path == "/api/getyunsearchlist":
        return {"resultCode": 1, "data": [record_summary(i, seed) for i in range(records)]}
    if path == "/api/spectrasync":
        i = int(form.get("id", "-1")) - SPECTRUM_ID_BASE
        if 0 <= i < spectra:
            return {"resultCode": 1, "data": spectrum_record(i, points, seed)}
        return {"resultCode": 0, "resultMsg": "no such spectrum"}
    if path == "/api/yunsearchsync":
        i = int(form.get("id", "-1")) - RECORD_ID_BASE
        if 0 <= i < records:
            return {"resultCode": 1, "data": search_record(i, points, seed)}
        return {"resultCode": 0, "resultMsg": "no such record"}
    return None
