# Cases that take a second or more even on a fast machine: each is labelled
# "slow", so a quick local run can leave them out (ctest -LE slow). CI runs
# them all. Most run a whole inversion or kernel on the default sounding.
set(ZELT_SLOW_TESTS
  # app_tests
  InverseCommandsTest.FreeSpaceRunsEveryMethod
  InverseCommandsTest.FreeSpaceNoiseHasTheRequestedSignalToNoiseRatio
  InverseCommandsTest.FreeSpaceSetsTheNoiseLevelFromItsDialog
  InverseCommandsTest.LibraryOccamFitsNoiseFreeDataInBothModes
  InverseCommandsTest.LibraryOccamInvertsDataWithTheSetupsNoise
  InverseCommandsTest.MissingLibraryShowsTheMessageAndChangesNothing
  InverseCommandsTest.OwnOccamConstraintFromThePrompt
  InverseCommandsTest.ProgressWindowWhileTheEngineWorks
  InverseCommandsTest.SoundingsTheEngineCannotComputeShowItsReason
  MainWindowTest.AccuracyCheckRefusesAPulseIndexOutsideThePulses
  # engine_tests
  FreeSpaceInversionTest.EachMethodInvertsNoiseFreeSyntheticData
  FreeSpaceInversionTest.SearchTriesFiftyParametersAndKeepsTheBest
  Inversion1DTest.SweepBracketsTheChosenFactorWhateverTheSignal
  KernelCheckTest.DefaultSoundingCellsAgreeWithInterpolationAndIntegration
  OccamByLibraryTest.NoiseFreeDataFromAKnownModelAreFitted
  # library_tests
  T2ProcessTest.TwoComponentDecaysThroughEveryMethod
  T2Recovery.NoiseFreeDecaysAreRecoveredByEveryMethod
  T2Recovery.NoisyDecaysReachTheNonNegativeOptimumThroughEveryEntry
)
