#!/usr/bin/python3
# The peer of the network benchmarks: the same eleven-layer classifier (200
# classes, batch 8) in PyTorch on the CPU, forward and one SGD training step,
# on 1 and 4 threads. Run by hand: /usr/bin/python3 bench/bench_cnn_torch.py
import time
import torch
import torch.nn as nn


def classifier(classes):
    return nn.Sequential(
        nn.Conv2d(1, 6, 3, padding=1), nn.ReLU(), nn.MaxPool2d(2, 2, ceil_mode=True),
        nn.Conv2d(6, 12, 3, padding=1), nn.ReLU(), nn.MaxPool2d(2, 2, ceil_mode=True),
        nn.Flatten(), nn.Linear(12 * 451 * 1, 128), nn.ReLU(), nn.Linear(128, classes), nn.Softmax(dim=1))


def timed(step, repeats=30):
    step()
    start = time.perf_counter()
    for _ in range(repeats):
        step()
    return (time.perf_counter() - start) / repeats


for threads in (1, 4):
    torch.set_num_threads(threads)
    net = classifier(200)
    x = torch.rand(8, 1, 4, 1801)
    t = torch.zeros(8, 200)
    t[torch.arange(8), torch.arange(8) * 17] = 1
    optimiser = torch.optim.SGD(net.parameters(), lr=0.01)

    def forward():
        with torch.no_grad():
            net(x)

    def train():
        optimiser.zero_grad()
        loss = -(t * torch.log(net(x))).sum(dim=1).mean()
        loss.backward()
        optimiser.step()

    f, s = timed(forward), timed(train)
    print(f"threads {threads}: forward {f * 1e3:.2f} ms ({8 / f:.0f} samples/s), "
          f"train step {s * 1e3:.2f} ms ({8 / s:.0f} samples/s)")
