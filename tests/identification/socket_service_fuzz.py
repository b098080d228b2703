# A mutation loop over the analysis service's request parser: valid requests of the three
# commands, cut, spliced, flipped and stretched, from a fixed seed. Every input must give a
# request of the protocol's shape or the parser's RequestError; anything else is a fault.
# Arguments: the service's source file, the number of inputs (more for a longer hunt), and
# optionally a seed.
import importlib.machinery
import importlib.util
import random
import sys
import traceback

# The source tree stays as it is: no compiled copies beside the module.
sys.dont_write_bytecode = True
spec = importlib.util.spec_from_loader("socketService", importlib.machinery.SourceFileLoader("socketService", sys.argv[1]))
service = importlib.util.module_from_spec(spec)
spec.loader.exec_module(service)

count = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 112)

seeds = [
    b"mixtureMatch,3,500,2,100,200.5,1000.25,1.2345e-05,over",
    b"plasticNIR,2,1,2,over",
    b"mixtureClassfication,2,100,200,1,2,over",
    b"plasticNIR,4,-1.5,.5,3.,2e+10,over",
    b"mixtureMatch,0,0,1,-0,0,over",
]
alphabet = b"0123456789.,-+eEovrnaifx \x00\xff"


def mutate(data):
    data = bytearray(data)
    for _ in range(rng.randint(1, 6)):
        op = rng.randrange(7)
        at = rng.randint(0, len(data)) if data else 0
        if op == 0 and data:
            del data[rng.randrange(len(data))]
        elif op == 1:
            data.insert(at, rng.choice(alphabet))
        elif op == 2 and data:
            data[rng.randrange(len(data))] = rng.randrange(256)
        elif op == 3:
            data[at:at] = rng.choice(seeds)[: rng.randint(0, 30)]
        elif op == 4 and data:
            piece = data[at: at + rng.randint(1, 12)]
            data[at:at] = piece * rng.randint(1, 50)
        elif op == 5:
            data[at:at] = str(rng.choice([0, 1, -1, 2 ** 31, 2 ** 40, 10 ** 400, rng.randint(-9, 99)])).encode()
        elif op == 6:
            data = data[:at]
    return bytes(data)


def check(data):
    end = service.request_end(data)
    if end >= 0:
        assert data[end - 4:end] == b"over"
        data = data[:end]
    try:
        request = service.parse_request(data)
    except service.RequestError:
        return False
    assert request.command in ("mixtureMatch", "plasticNIR", "mixtureClassfication"), request.command
    assert 1 <= len(request.y) <= service.MAX_POINTS
    if request.command != "plasticNIR":
        assert len(request.x) == len(request.y)
    for v in list(request.x) + list(request.y):
        assert isinstance(v, float) and v == v and abs(v) != float("inf")
    return True


parsed = 0
for seed in seeds:
    assert check(seed), seed
for i in range(count):
    data = mutate(rng.choice(seeds))
    try:
        parsed += check(data)
    except Exception:
        print("FAULT on input %r" % data)
        traceback.print_exc(file=sys.stdout)
        sys.exit(1)
print("parsed %d of %d inputs" % (parsed, count))
