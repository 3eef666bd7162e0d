"""The expected 8-bit pixels of HF64 frames, computed on the Linux side
without any of the plug-in's code: binary16 decoding by numpy, every
operation in binary32 rounded on its own, as the plug-in must do it."""

import numpy as np

ONE = np.float32(1.0)
SCALE = np.float32(255.0)
HALF = np.float32(0.5)


def read_raw_frames(path, width, height, frames=None):
    """A raw HF64 file as an array (frames, height, width, 4) of binary16:
    all of it, or only its first `frames` frames."""
    frame_values = width * height * 4
    data = np.fromfile(path, dtype="<f2", count=-1 if frames is None else frames * frame_values)
    assert data.size % frame_values == 0, "not a whole number of frames"
    return data.reshape(-1, height, width, 4)


def quantise(values):
    """times 255, plus 0.5 (each rounded to binary32), truncated; NaN and
    everything below 0 give 0, everything from 255 up gives 255."""
    t = (values * SCALE) + HALF
    with np.errstate(invalid="ignore"):
        channel = np.where(np.isnan(t) | (t <= 0), 0, np.where(t >= 255, 255, np.trunc(t)))
    return channel.astype(np.uint8)


def expected_rgba(frame, divide_rgb_by_alpha):
    """One frame (height, width, 4) of binary16 R, G, B, A to 8-bit straight
    R, G, B, A as a PNG decoder returns it."""
    values = frame.astype(np.float32)  # binary16 to binary32 is exact
    alpha = values[..., 3]
    if divide_rgb_by_alpha:
        # One rounded reciprocal per pixel, skipped where alpha == 0 (also
        # -0.0); a NaN alpha compares unequal and so divides.
        with np.errstate(divide="ignore", invalid="ignore"):
            factor = np.where(alpha != 0, ONE / alpha, ONE).astype(np.float32)
    else:
        factor = np.ones_like(alpha)
    with np.errstate(invalid="ignore", over="ignore"):
        colour = values[..., :3] * factor[..., None]
    out = np.empty(frame.shape, dtype=np.uint8)
    with np.errstate(invalid="ignore", over="ignore"):
        out[..., :3] = quantise(colour)
        out[..., 3] = quantise(alpha)
    return out
