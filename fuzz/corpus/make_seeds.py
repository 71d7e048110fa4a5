#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses from the file layouts.

Text files follow the layouts the readers take (GBK where the files carry
Chinese); the library harnesses read a byte stream (see fuzz/FuzzSupport.h):
one byte per choice, and per value a kind byte, for ordinary values followed
by a 16-bit mantissa (m / 32768) and an exponent byte (e % 17 - 8).
Run it from anywhere; it rewrites every seed.
"""
import math
import os

here = os.path.dirname(os.path.abspath(__file__))

TITLE = "Varro电法数据处理软件文件"
CONTROL_PURPOSE = "文件用途:地面核磁共振正演与反演计算控制参数."
NMR_PURPOSE = "文件用途:地面核磁共振1D,2D反演及成图."
RES_PURPOSE = "文件用途:电测深VES电阻率1D,2D反演及成图."


def write(harness, name, data):
    folder = os.path.join(here, harness)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("gbk")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def value(x):
    """An ordinary value in the harnesses' encoding."""
    if x == 0:
        return bytes([0])
    e = math.floor(math.log10(abs(x))) + 1
    e = max(-8, min(8, e))
    m = round(abs(x) / 10.0 ** e * 32768)
    m = min(m, 32767)
    sign = 0x80 if x < 0 else 0
    return bytes([sign | 10, m & 0xFF, m >> 8, (e + 8) % 17])


def choice(x, lo):
    return bytes([x - lo])


def station(purpose, data, extra, layers, one_line=False):
    lines = [TITLE, purpose, "1", "SN001", "   0     0    0", "   WK=KPT", "   LN=RMV", "   OP=TSR", "   Ins=NUMIS"]
    for points in (data, extra, layers):
        lines.append(str(len(points)))
        if one_line and points:
            lines.append("  ".join(f"{a:g}  {b:g}" for a, b in points))
        else:
            lines += [f"{a:g}  {b:g}" for a, b in points]
    lines.append("END OF VES FILE")
    return "\n".join(lines) + "\n"


def model(radius, field, angle, pulses, res, water):
    lines = [f"{radius:g}", f"{field:g}", f"{angle:g}", str(len(pulses))]
    lines += [f"{i:g}  {t:g}" for i, t in pulses]
    lines.append(str(len(res)))
    lines += [f"{r:g}  {h:g}" for r, h in res]
    lines.append(str(len(water)))
    lines += [f"{w:g}  {z:g}  {t:g}" for w, z, t in water]
    return "\n".join(lines) + "\n"


# Shell readers.
currents = [3 * 66 ** (i / 59) for i in range(60)]
write("ModelFileFuzzer", "default.mod", model(50, 50000, 0, [(c, 0.04) for c in currents], [(100000, 100)], [(0.3, 20, 10)]))
write("ModelFileFuzzer", "small.mod", model(100, 48000, 60, [(3, 0.04), (150, 0.02)], [(100, 10), (20, 100)], [(0.2, 5, 10), (0.1, 30, 5)]))
write("ModelFileFuzzer", "empty-lists.mod", "25 50000 -30 0 1 100 100 0\n")
# Values at the set-up's limits (shell/SoundingLimits.h).
write("ModelFileFuzzer", "extremes.mod", "3.4e38\n-4.57e15\n5.72e307\n2\n8.5e36  0.04\n3e40  1e-42\n1\n3.4e38  -3.4e38\n1\n-3.4e38  1e-5  3.4e38\n")

write("ControlFileFuzzer", "export.mrs", f"{TITLE}\n{CONTROL_PURPOSE}\n1\nW1 50000 0 40 1 50  0 0 0\n")
write("ControlFileFuzzer", "extremes.mrs", f"{TITLE}\n{CONTROL_PURPOSE}\n1\nW1 4.57e15 -5.72e307 3.4e38 1 -3.4E38 0 0 0\n")
write("ControlFileFuzzer", "mixed-separators.mrs", f"{TITLE}\r\n{CONTROL_PURPOSE}\r\n1\r\nW1,48000\t60, 20,1 ,100，0 0 0\r\n")

data = [(120 * 1.1 ** i, 250 / (1 + i)) for i in range(4)]
phases = [(120 * 1.1 ** i, 10.0 * i) for i in range(4)]
write("SoundingFileFuzzer", "three-lists.ves", station(NMR_PURPOSE, data, phases, [(10, 0.3), (20, 0.1)]))
write("SoundingFileFuzzer", "one-line-lists.ves", station(NMR_PURPOSE, data, [], [(5, 0.2)], one_line=True))

write("ResistivityStationFuzzer", "export.ves", station(RES_PURPOSE, [(5, 100), (15, 100)], [], [(100, 100000), (50, 20)]))
write("ResistivityStationFuzzer", "one-line-lists.ves", station(RES_PURPOSE, [(5, 100), (15, 100)], [(1, 2)], [(10, 300), (1, 1)], one_line=True))

write("GridMatrixFuzzer", "header.txt", "x y z\n1 2 3\n4.5e-3 -5 6E7\n\n7,8,9\n")
write("GridMatrixFuzzer", "tabs.txt", "1\t2\n3\t4\n5 , 6\n")

# Library readers and the driver.
write("TestProblemFuzzer", "two-by-three.txt", "2 3\n1\n0.5\n0.25\n0.9\n0.3\n0.1\n1.75\n1.2\n")
write("TestProblemFuzzer", "list-directed.txt", "3,\n2\n1.0 ignored\n2*0.5\n,\n1.5D0\n-2.5e-1\n3\n/\n1\n2\n3\n")

t = [2.0 * (i + 1) for i in range(40)]
decay = [5 * math.exp(-x / 50) + 2.5 * math.exp(-x / 10) for x in t]
two_columns = "".join(f"{a:g} {b:.6f}\n" for a, b in zip(t, decay))
seven_columns = "".join(f"{a:g} {b:.6f} {b/2:.6f} {b/3:.6f} 0 1 -1\n" for a, b in zip(t, decay))
write("DecayRecordFuzzer", "two-dat.bin", bytes([0, 40, 2]) + two_columns.encode())
write("DecayRecordFuzzer", "diseal5b.bin", bytes([1, 40, 4]) + seven_columns.encode())
write("LsSvdFuzzer", "default-settings.bin", bytes([1, 0, 0]) + seven_columns.encode())
write("LsSvdFuzzer", "robust-filter-offset.bin", bytes([2, 0b0000_1011, 3]) + seven_columns.encode())

# Numerical entries: a well-posed 3 x 3 problem and a wide one.
matrix = [1.0, 0.5, 0.25, 0.2, 1.0, 0.5, 0.1, 0.2, 1.0]
for entry in range(6):
    write("DecompositionFuzzer", f"entry{entry}.bin",
          bytes([entry, 2, 2]) + b"".join(value(x) for x in matrix) + b"".join(value(x) for x in [0.3, -0.2, 0.1] * 4))
for entry in range(9):
    kernel = [math.exp(-(i + 1) / (2.0 ** j)) for j in range(4) for i in range(6)]
    y = [sum(kernel[i + 6 * j] * (1.0 if j == 2 else 0.0) for j in range(4)) for i in range(6)]
    write("SolverFuzzer", f"entry{entry}.bin",
          bytes([entry, 5, 3]) + b"".join(value(x) for x in kernel + y) + bytes([0]) + value(0.5))
times = [2.0 * (i + 1) for i in range(20)]
record = [5 * math.exp(-x / 50) for x in times]
for entry in range(5):
    if entry == 3:
        body = bytes([entry, 120]) + b"".join(value(x) for x in record * 6)
    else:
        body = (bytes([entry, 20, 6, 1]) + b"".join(value(x) for x in times + record) + bytes([0, 20, 8]) +
                value(1.0) + b"".join(value(x) for x in [0.5] * 6) + bytes([1]) + value(95.0))
    write("RelaxationFuzzer", f"entry{entry}.bin", body)
