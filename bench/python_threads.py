"""The Python module on all cores: a pool of N threads scoring 256² pairs with zomi.score against
one thread, and one 4096² pair through zomi.Engine() (all processors) against one thread and
against scikit-image's SSIM on the same pictures. Rounds alternate; one line per measurement.

Usage: PYTHONPATH=BUILD/python python3 bench/python_threads.py [rounds] [threads]"""

import sys
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import zomi


def pictures(side, seed):
    rng = np.random.default_rng(seed)
    rows, columns = np.mgrid[0:side, 0:side]
    reference = ((rows * 3 + columns * 2) // (side // 64 + 1) + ((rows // 37 + columns // 53) % 2) * 60
                 + rng.integers(0, 16, (side, side))) % 256
    reference = reference.astype(np.uint8)
    return reference, (reference // 3 * 3).astype(np.uint8)


def pool_rate(pool, pair, threads, calls):
    start = time.perf_counter()
    list(pool.map(lambda _: zomi.score(*pair), range(threads * calls)))
    return threads * calls / (time.perf_counter() - start)


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    threads = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    small = pictures(256, 1)
    with ThreadPoolExecutor(max_workers=1) as one, ThreadPoolExecutor(max_workers=threads) as many:
        pool_rate(many, small, threads, 2)
        for _ in range(rounds):
            rate_one = pool_rate(one, small, 1, 40)
            rate_many = pool_rate(many, small, threads, 40)
            print("pool256 threads=%d one=%.2f many=%.2f ratio=%.3f" % (threads, rate_one, rate_many, rate_many / rate_one))
    large = pictures(4096, 2)
    try:
        from skimage.metrics import structural_similarity
    except ImportError:
        structural_similarity = None
    with zomi.Engine(1) as single, zomi.Engine() as engine:
        single.score(*large)
        engine.score(*large)
        for _ in range(rounds):
            start = time.perf_counter()
            single.score(*large)
            one = time.perf_counter() - start
            start = time.perf_counter()
            engine.score(*large)
            everything = time.perf_counter() - start
            line = "large4096 threads=%d one=%.4f all=%.4f ratio=%.3f" % (engine.threads, one, everything, everything / one)
            if structural_similarity is not None:
                start = time.perf_counter()
                structural_similarity(large[0], large[1], data_range=255)
                ssim = time.perf_counter() - start
                line += " ssim=%.4f ssim_ratio=%.3f" % (ssim, everything / ssim)
            print(line)


if __name__ == "__main__":
    main()
