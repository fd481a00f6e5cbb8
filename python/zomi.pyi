"""The zomi objective quality score of a coded 8-bit grey picture against its reference."""

from typing import Any, Dict, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str
FACTOR_COUNT: int
MAX_SIDE: int
FACTOR_NAMES: Tuple[str, ...]  # "factor1" .. "factor5"
WEIGHTS: Tuple[float, ...]  # the constant term, then the weight of each factor
DESIGN_RANGES: Tuple[float, ...]  # each weighted factor's design range

class Result:
    """The outcome of score(): five factors, their weighted values and the score."""

    @property
    def factors(self) -> Tuple[float, float, float, float, float]:
        """The five factors f1 .. f5."""
    @property
    def weighted(self) -> Tuple[float, float, float, float, float]:
        """Each factor times its weight in the score."""
    @property
    def score(self) -> float:
        """5.797 plus the sum of the weighted factors; higher is better."""
    @property
    def out_of_range(self) -> Tuple[int, ...]:
        """The numbers (1 to 5) of the factors whose weighted value is beyond its design range."""
    def as_dict(self) -> Dict[str, Any]:
        """score, factor1 .. factor5, weighted1 .. weighted5, out_of_range."""

def score(reference: npt.ArrayLike, coded: npt.ArrayLike, block_size: int = 8) -> Result:
    """Scores `coded` against `reference`, two 2-D uint8 arrays of the same shape."""

def maps(
    reference: npt.ArrayLike, coded: npt.ArrayLike, block_size: int = 8
) -> Tuple[
    npt.NDArray[np.float64],
    npt.NDArray[np.float64],
    npt.NDArray[np.float64],
    npt.NDArray[np.float64],
    npt.NDArray[np.float64],
]:
    """The five factor maps of the pair, factor 1 first, each of the pictures' shape."""

def score_maps(
    reference: npt.ArrayLike, coded: npt.ArrayLike, block_size: int = 8
) -> Tuple[Result, Tuple[npt.NDArray[np.float64], ...]]:
    """score() and maps() from one call: (Result, the five maps)."""

class Engine:
    """A scorer that runs each call on `threads` threads (0: the processors this process may
    use) and keeps the size's planes and tables, and a reference set with set_reference(),
    between calls; the numbers of the module's functions, to the last bit."""

    def __init__(self, threads: int = 0) -> None: ...
    @property
    def threads(self) -> int:
        """The number of threads each call runs on."""
    def score(self, reference: Optional[npt.ArrayLike], coded: npt.ArrayLike, block_size: int = 8) -> Result:
        """As zomi.score(); reference=None scores against the reference set with set_reference()."""
    def maps(
        self, reference: Optional[npt.ArrayLike], coded: npt.ArrayLike, block_size: int = 8
    ) -> Tuple[npt.NDArray[np.float64], ...]:
        """As zomi.maps(); reference=None as in score()."""
    def score_maps(
        self, reference: Optional[npt.ArrayLike], coded: npt.ArrayLike, block_size: int = 8
    ) -> Tuple[Result, Tuple[npt.NDArray[np.float64], ...]]:
        """As zomi.score_maps(); reference=None as in score()."""
    def set_reference(self, reference: npt.ArrayLike) -> None:
        """Keeps a copy of the reference and what depends on it alone."""
    def close(self) -> None:
        """Frees everything the engine holds; later calls raise RuntimeError."""
    def __enter__(self) -> "Engine": ...
    def __exit__(self, *args: Any) -> None: ...

def read_picture(
    path: str, *, size: Optional[Union[int, Tuple[int, int]]] = None, raw: bool = False, jpeg_y: bool = False
) -> npt.NDArray[np.uint8]:
    """The grey plane zomi-compare scores for the picture file at `path`, (height, width)."""

def read_frames(
    path: str, *, size: Optional[Union[int, Tuple[int, int]]] = None, raw: bool = False, jpeg_y: bool = False
) -> npt.NDArray[np.uint8]:
    """The grey planes of every frame of the file at `path`, (frames, height, width)."""

def to_grey(rgb: npt.ArrayLike) -> npt.NDArray[np.uint8]:
    """floor((299 R + 587 G + 114 B + 500) / 1000) of an (height, width, 3) uint8 array."""

def score_files(
    reference: str,
    coded: str,
    block_size: int = 8,
    *,
    size: Optional[Union[int, Tuple[int, int]]] = None,
    raw: bool = False,
    chroma: bool = False,
    jpeg_y: bool = False,
) -> Dict[str, Any]:
    """The pair's result as zomi-compare's --json output holds it."""

def composite(
    reference: npt.ArrayLike, coded: npt.ArrayLike, block_size: int = 8, scale: str = "fixed", overlay: bool = False
) -> npt.NDArray[np.uint8]:
    """The composite picture of the pair as zomi-compare --composite draws it, (height, width, 3) RGB."""
