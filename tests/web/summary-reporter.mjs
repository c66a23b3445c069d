// Ends the browser tests' output with one plain "web: N passed, N failed,
// N skipped" line, the form CI reads when it sums up a run.
export default class SummaryReporter {
  constructor() {
    this.counts = { passed: 0, failed: 0, skipped: 0 };
  }
  onTestEnd(test, result) {
    // Only a test's last try counts: a retried test is one test.
    if (result.retry < test.retries && result.status !== 'passed' && result.status !== 'skipped') return;
    const status = result.status === 'passed' ? 'passed' : result.status === 'skipped' ? 'skipped' : 'failed';
    this.counts[status]++;
  }
  onEnd() {
    const { passed, failed, skipped } = this.counts;
    console.log(`web: ${passed} passed, ${failed} failed, ${skipped} skipped`);
  }
  printsToStdio() {
    return false;
  }
}
