import { useCurrentJob, useCurrentProject, useDismissedJobs } from "../../store/selectors";
import { JobCard, jobCardShows } from "./job-card";

/** The job card of the current project's job, when that job qualifies. */
export function FrameJobCard() {
    const job = useCurrentJob();
    const revision = useCurrentProject()?.revision;
    const dismissed = useDismissedJobs();
    return jobCardShows(job, revision, dismissed) ? <JobCard job={job} /> : null;
}
