#!/usr/bin/python3
# The peer of the network benchmarks: the same eleven-layer classifier (200
# classes, batch 8) in PyTorch on the CPU, forward and one SGD training step,
# on 1 and 4 threads, as scripts/bench-peers.sh times it side by side (the
# network is built there, in bench/peers/processing_peers.py). Run by hand:
# /usr/bin/python3 bench/bench_cnn_torch.py
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
from processing_peers import TorchClassifier, mean_time  # noqa: E402

for threads in (1, 4):
    f = mean_time(TorchClassifier(threads, train=False)) * 1e-6
    s = mean_time(TorchClassifier(threads, train=True)) * 1e-6
    print(f"threads {threads}: forward {f * 1e3:.2f} ms ({8 / f:.0f} samples/s), "
          f"train step {s * 1e3:.2f} ms ({8 / s:.0f} samples/s)")
